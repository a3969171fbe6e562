// The main screen as a whole: laid out for the terminal's size, replaced by
// one line while the terminal is too small for it, blanked, and drawn again
// from what the program holds now.
#pragma once

#include <string>

namespace talmir::app {

constexpr int MIN_SCREEN_ROWS = 25;
constexpr int MIN_SCREEN_COLS = 80;

// The line a terminal too small for the main screen shows, cut to its width.
std::string tooSmallText(int rows, int cols);

// Takes the terminal's size and lays the main screen out for it as start-up
// does (a border moved with + and - goes back), then draws it; below
// MIN_SCREEN_COLS x MIN_SCREEN_ROWS it shows the too-small line instead.
// The bar stays on its node. While blanked the screen stays blank.
void layOutMainScreen();
// Draws all of the main screen for its layout: frame, title, overview
// panel, statistics, list, pipe separator and status line.
void redrawMainScreen();

// Only the blanking clock is drawn on a blanked screen; everything else waits
// and is drawn as it is now when the blanking ends.
void blankMainScreen();
void unblankMainScreen();

// The main status text, or while the keyboard is locked the locked one, with
// the marked count; nothing while the main screen is hidden.
void drawStatusLine();

}  // namespace talmir::app
