// The screen, its windows and the primitive drawing operations. Windows save
// the cells under them when they open and put them back when they close; the
// callers close them in the reverse order of opening.
//
// Coordinates are 0-based, column first; rectangles are given by their corner
// cells, both inclusive, unless an operation says otherwise. Nothing clips:
// callers keep their texts inside their windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/console.h"

namespace talmir::ui {

enum FrameStyle : uint32_t {
  BOX_SINGLE = 0,
  BOX_DOUBLE = 1,
  BOX_NONE = 2,
};

// The code page 437 pieces of one frame style.
struct BoxChars {
  uint8_t horizontal;
  uint8_t vertical;
  uint8_t topLeft;
  uint8_t bottomLeft;
  uint8_t topRight;
  uint8_t bottomRight;
};
// BOX_DOUBLE gives the double pieces; any other style the single ones.
const BoxChars& boxChars(uint32_t style);

struct Window {
  uint16_t left = 0;
  uint16_t top = 0;
  uint16_t right = 0;
  uint16_t bottom = 0;
  int16_t fillAttr = 0x07;   // inside
  int16_t frameAttr = 0x07;  // frame and title
  // The cells under the window while it is open, row by row; empty when closed.
  std::vector<platform::Cell> saved{};
  uint32_t frameStyle = BOX_SINGLE;  // only the low byte counts
};

inline bool isOpen(const Window& w) { return !w.saved.empty(); }

// The screen geometry and the shared windows of the toolkit.
struct Screen {
  uint16_t rows = 25;  // row rows - 1 is the status line
  uint16_t cols = 80;
  uint16_t startRows = 25;  // as found at start, put back at exit
  uint16_t startCols = 80;
  // Opened by initScreen in auto mode over the whole screen; shutdown closes it.
  Window startWindow;
  // Node information displays (nodelist lookup): 71 x 9, centred
  // horizontally on row 0 by initScreen.
  Window infoWindow;
  // Draws the date and time at the right end of a wide status line; set by
  // the scheduler once it keeps the time, nothing is drawn while unset.
  void (*drawClock)(uint8_t attr) = nullptr;
};

extern Screen screen;

// Reads the console's size; in auto mode applies the configured screen mode
// (keeping the size found when it is refused) and opens startWindow, which
// clears the screen. The console must be started.
void initScreen();
// Takes the console's size after the terminal changed it; the shared
// windows are placed for it again.
void takeScreenSize();
// Clears the screen in 07, shows the cursor and gives the terminal back.
void restoreScreen();

void setCursorVisible(bool visible);

// Hide and show the mouse pointer; nothing without a mouse.
void hidePointer();
void showPointer();

// The whole text at (col, row).
void writeText(int col, int row, std::string_view text, uint8_t attr);
// A horizontal (y1 == y2) or vertical (x1 == x2) line of `ch`, both ends included.
void drawLine(int x1, int y1, int x2, int y2, uint8_t attr, uint8_t ch);
// A frame on the rectangle's outer cells; the inside is not touched.
void drawBox(int x1, int y1, int x2, int y2, uint8_t attr, uint32_t style);
// Blanks rows y1..y2 from column x1 up to, not including, column x2.
void fillArea(int x1, int y1, int x2, int y2, uint8_t attr);

// Saves the cells under the window, fills it and draws its frame. Returns
// false when the cells could not be saved: the window is drawn all the same,
// stays "closed" and closeWindow then puts nothing back.
bool openWindow(Window& w);
// Puts the saved cells back and empties `saved`; nothing for a closed window.
void closeWindow(Window& w);

// Keeps width and height and moves the window to the centre; draws nothing.
void centreWindow(Window& w);
void centreWindowIn(Window& w, int cols, int rows);

// Text at (left + dx, top + dy); attr 0 means the window's fillAttr.
void writeInWindow(const Window& w, int dx, int dy, std::string_view text, uint8_t attr);
// At dx = (right - left - length) / 2 + 1.
void writeCentred(const Window& w, int dy, std::string_view text, uint8_t attr);
// On the top frame in frameAttr: centred, or from left + 2.
void writeTitle(const Window& w, std::string_view text, bool centred);

// The status line: the text cut to cols - 1 characters, blanks to the end of
// the row, in main colour 16. Nothing while the main screen is hidden.
void showStatus(std::string_view text);

}  // namespace talmir::ui
