#include "terminal/terminal_draw.h"

#include <curses.h>
#include <langinfo.h>
#include <wchar.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "terminal/console_state.h"
#include "charset/cp437.h"

namespace talmir::platform::detail {
namespace {

constexpr uint32_t NOT_SHOWN = 0xFFFFFFFF;

bool localeIsUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// A glyph the locale can write in one column, or its ASCII stand-in.
wchar_t glyphFor(uint8_t byte, bool utf8) {
  char32_t cp = byte == 0 ? U' ' : charset::cp437ToUnicode(byte);
  if (cp < 0x80) return static_cast<wchar_t>(cp);
  if (utf8 && wcwidth(static_cast<wchar_t>(cp)) == 1) return static_cast<wchar_t>(cp);
  char buffer[MB_LEN_MAX];
  mbstate_t state{};
  if (!utf8 && wcrtomb(buffer, static_cast<wchar_t>(cp), &state) != static_cast<size_t>(-1) &&
      wcwidth(static_cast<wchar_t>(cp)) == 1)
    return static_cast<wchar_t>(cp);
  return static_cast<wchar_t>(charset::cp437AsciiFallback(byte));
}

void putCell(const TerminalView& view, int row, int col, Cell cell) {
  CellStyle style = styleForAttribute(cell.attr, view.depth);
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.reverse) attrs |= A_REVERSE;
  wchar_t text[2] = {view.glyphs[cell.ch], L'\0'};
  cchar_t styled;
  setcchar(&styled, text, attrs, style.pair, nullptr);
  mvwadd_wch(stdscr, row, col, &styled);
}

struct Snapshot {
  std::vector<Cell> grid;
  int rows = 0;
  int cols = 0;
  ScreenPos cursor;
  bool cursorShown = false;
};

bool takeSnapshot(bool force, Snapshot& snap) {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  if (!s.gridChanged && !force) return false;
  s.gridChanged = false;
  snap.grid = s.grid;
  snap.rows = s.rows;
  snap.cols = s.cols;
  snap.cursor = s.cursor;
  snap.cursorShown = s.cursorShown;
  return true;
}

void placeCursor(TerminalView& view, const Snapshot& snap, int maxRows, int maxCols) {
  bool show = snap.cursorShown && snap.cursor.row < maxRows && snap.cursor.col < maxCols;
  if (show) wmove(stdscr, snap.cursor.row, snap.cursor.col);
  int wanted = show ? 1 : 0;
  if (wanted != view.cursorState) {
    curs_set(wanted);
    view.cursorState = wanted;
  }
}

}  // namespace

void setUpView(TerminalView& view) {
  view.depth = ColourDepth::MONO;
  if (has_colors() && start_color() == OK) view.depth = colourDepthFor(COLORS, COLOR_PAIRS);
  for (short pair = 1; pair < pairCount(view.depth); ++pair) {
    short fg = 0, bg = 0;
    pairColours(view.depth, pair, fg, bg);
    init_pair(pair, fg, bg);
  }
  bool utf8 = localeIsUtf8();
  for (int byte = 0; byte < 256; ++byte) view.glyphs[byte] = glyphFor(static_cast<uint8_t>(byte), utf8);
  view.cursorState = -1;
  view.repaint = true;
}

void drawChanges(TerminalView& view) {
  Snapshot snap;
  if (!takeSnapshot(view.repaint, snap)) return;
  if (view.repaint || view.shownRows != snap.rows || view.shownCols != snap.cols) {
    view.shown.assign(static_cast<size_t>(snap.rows) * snap.cols, NOT_SHOWN);
    view.shownRows = snap.rows;
    view.shownCols = snap.cols;
    werase(stdscr);
    clearok(curscr, TRUE);
    view.repaint = false;
  }
  int maxRows = std::min(snap.rows, LINES);
  int maxCols = std::min(snap.cols, COLS);
  for (int row = 0; row < maxRows; ++row)
    for (int col = 0; col < maxCols; ++col) {
      size_t i = static_cast<size_t>(row) * snap.cols + col;
      uint32_t code = snap.grid[i].ch | (snap.grid[i].attr << 8);
      if (view.shown[i] == code) continue;
      putCell(view, row, col, snap.grid[i]);
      view.shown[i] = code;
    }
  placeCursor(view, snap, maxRows, maxCols);
  wnoutrefresh(stdscr);
  doupdate();
}

}  // namespace talmir::platform::detail
