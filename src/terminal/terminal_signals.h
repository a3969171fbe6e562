// Signals while the terminal backend runs. The handlers do only what is safe
// in a signal handler: a termination signal writes the prepared reset
// sequence, puts the tty modes back and dies of the same signal; a resize, a
// stop request or a continue sets a flag and wakes the terminal thread
// through its pipe.
#pragma once

#include <termios.h>

#include <atomic>
#include <string>

namespace talmir::platform::detail {

struct TerminalSignalFlags {
  std::atomic<bool> resized{false};
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> continued{false};
};

TerminalSignalFlags& terminalSignalFlags();

// Installed before ncurses starts, so that it keeps its own handlers out.
void installTerminalSignals(int wakeFd);
// From now on a termination signal writes `reset` (mouse off, attributes
// off, cursor on, normal screen) to ttyFd and sets `shellModes` back.
void armTerminalReset(int ttyFd, const termios& shellModes, const std::string& reset);
// Puts back the handlers found at install.
void removeTerminalSignals();

}  // namespace talmir::platform::detail
