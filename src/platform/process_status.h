// Whether a process named by its id (in a mailer's log or flag file) runs.
#pragma once

namespace talmir::platform {

// True while a process with that id exists, whoever owns it; false for
// ids that name no process (0 and below included).
bool processRunning(long pid);

}  // namespace talmir::platform
