// How a run went, for its exit code: 0 only when everything asked was done.
// Commands note what they could not do and go on; a batch run ends with the
// first failure noted, else with RC_BUSY_SKIPPED when busy nodes were left
// alone, else 0.
#pragma once

namespace talmir::core {

// A node was left alone because it was busy.
void noteBusySkipped();
// Something asked could not be done; the first code noted is kept.
void noteFailure(int code);
int runExitCode();
// Forgets what was noted (for tests and a new run).
void resetRunOutcome();

}  // namespace talmir::core
