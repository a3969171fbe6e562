// Terminal description look-ups that need terminfo (kept apart: term.h
// defines many short macro names).
#pragma once

#include <string>

namespace talmir::platform::detail {

// What gives the terminal of the current ncurses screen back: mouse
// reporting off, keypad off, cursor on, the screen cleared, normal screen.
std::string terminalResetSequence();

// Attributes off and the screen cleared. Sent before the alternate screen
// is left: a terminal that grew while we ran (tmux) otherwise may carry rows
// of ours that hold coloured cells onto the shell's screen. On a terminal
// without an alternate screen (the Linux console, vt100) it is what leaves no
// frame under the shell's prompt.
std::string screenClearSequence();
// The clear again after endwin, which moved the cursor to the last line, on
// a terminal without an alternate screen; "" on one with it.
std::string plainTerminalClearSequence();

}  // namespace talmir::platform::detail
