// Terminal description look-ups that need terminfo (kept apart: term.h
// defines many short macro names).
#pragma once

#include <string>

namespace talmir::platform::detail {

// What gives the terminal of the current ncurses screen back: mouse
// reporting off, keypad off, attributes off, cursor on, normal screen.
std::string terminalResetSequence();

}  // namespace talmir::platform::detail
