// binkd's log in the program: with BinkdLog, binkd's sessions fill the
// mailer lines (the configured PipeName lines, or four of their own), the
// history records them, BINKDLOG reads the log from cron, and the session
// log of the statistics is read from it.
#pragma once

namespace talmir::app {

constexpr int BINKD_LINES = 4;  // without PipeName lines

// After the configuration is read, in both modes.
void applyBinkdLog();

// Interactive: follows binkd's log when one is configured, in place of the
// pipe readers; false when none is.
bool startBinkdFollower();

}  // namespace talmir::app
