// Auto mode: the terminal, the main screen and the main loop.
#pragma once

namespace talmir::app {

// Takes the terminal and builds the screen; on a terminal that cannot be
// used it says so in one line on standard error and ends the program.
void startInteractiveScreen();
// What the subsystems below draw on the main screen or tell it goes through
// these hooks: status line, overview panel, clock, the list kept across
// rescans, the mail reminder, failures of the operator's commands.
void connectScreenHooks();
// Draws the main screen, runs the main loop and shuts down.
[[noreturn]] void runAutoMode();

}  // namespace talmir::app
