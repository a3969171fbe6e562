// Auto mode: the terminal, the main screen and the main loop.
#pragma once

namespace talmir::app {

// Takes the terminal and builds the screen; on a terminal that cannot be
// used it says so in one line on standard error and ends the program.
void startInteractiveScreen();
// Draws the main screen, runs the main loop and shuts down.
[[noreturn]] void runAutoMode();

}  // namespace talmir::app
