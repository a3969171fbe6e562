// Showing the grid on the ncurses screen (terminal thread only).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "terminal/console.h"
#include "terminal/terminal_colours.h"

namespace talmir::platform::detail {

struct TerminalView {
  ColourDepth depth = ColourDepth::MONO;
  bool utf8 = true;                                   // the locale's character set
  wchar_t glyphs[256] = {};                           // what each code page 437 byte is drawn as
  std::unordered_map<char32_t, wchar_t> glyphCache;  // other characters met; '?' where not shown
  std::vector<Cell> shown;                            // cells on the screen; NOT_SHOWN where unknown
  int shownRows = 0;
  int shownCols = 0;
  bool repaint = true;   // clear the terminal and draw everything
  int cursorState = -1;  // curs_set value last given
};

// Colours and glyphs for the current ncurses screen and locale.
void setUpView(TerminalView& view);

// Draws the cells that changed since the last call (all of them after a
// repaint request) and places the cursor.
void drawChanges(TerminalView& view);

}  // namespace talmir::platform::detail
