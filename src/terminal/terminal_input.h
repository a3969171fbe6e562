// Reading what ncurses has for us, on the thread that owns ncurses.
#pragma once

#include <vector>

#include "terminal/keymap.h"

namespace talmir::platform::detail {

// Everything waiting on the current ncurses screen (nodelay mode), in order.
void readInputBurst(std::vector<TerminalInput>& out);

}  // namespace talmir::platform::detail
