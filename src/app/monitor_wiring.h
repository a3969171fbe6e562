// The mailer monitor in the interactive program: its hooks, its reader
// threads, and the session-activity window on Ctrl-A.
#pragma once

namespace talmir::app {

// Sets the monitor's hooks and, when snooping is on, starts one pipe reader
// per mailer line; shutdown stops them.
void startMonitor();

// Ctrl-A: opens or closes the session-activity window; the pipe view gives
// up the rows it covers while it is open.
void toggleActivityWindow();

}  // namespace talmir::app
