#include "terminal/terminal_draw.h"

#include <curses.h>
#include <langinfo.h>
#include <wchar.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "charset/char_width.h"
#include "charset/cp437.h"
#include "terminal/console_state.h"

namespace talmir::platform::detail {
namespace {

constexpr Cell NOT_SHOWN{0xFFFFFFFF, 0};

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

// Whether the locale can write the character and the terminal gives it
// `columns` columns, as the grid does.
bool localeShows(char32_t cp, int columns, bool utf8) {
  if (!utf8) {
    char buffer[MB_LEN_MAX];
    mbstate_t state{};
    if (wcrtomb(buffer, static_cast<wchar_t>(cp), &state) == static_cast<size_t>(-1)) return false;
  }
  return wcwidth(static_cast<wchar_t>(cp)) == columns;
}

// A character of the grid as drawn: a code page 437 glyph as at start, any
// other character itself where the locale shows it in its columns, else '?'.
wchar_t glyphOf(TerminalView& view, char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<wchar_t>(cp);
  auto cached = view.glyphCache.find(cp);
  if (cached != view.glyphCache.end()) return cached->second;
  wchar_t glyph = L'?';
  if (auto byte = charset::unicodeToCp437(cp); byte && cp >= 0x20)
    glyph = view.glyphs[*byte];
  else if (cp >= 0xA0 && charset::charColumns(cp) > 0 && localeShows(cp, charset::charColumns(cp), view.utf8))
    glyph = static_cast<wchar_t>(cp);
  if (view.glyphCache.size() < 65536) view.glyphCache.emplace(cp, glyph);
  return glyph;
}

void putCell(TerminalView& view, int row, int col, const Cell& cell, wchar_t glyph) {
  CellStyle style = styleForAttribute(cell.attr, view.depth);
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.reverse) attrs |= A_REVERSE;
  wchar_t text[4] = {glyph, L'\0'};
  int n = 1;
  if (glyph != L'?' && glyph != L' ')
    for (char16_t mark : cell.marks)
      if (mark != 0 && localeShows(mark, 0, view.utf8)) text[n++] = static_cast<wchar_t>(mark);
  text[n] = L'\0';
  cchar_t styled;
  setcchar(&styled, text, attrs, style.pair, nullptr);
  mvwadd_wch(stdscr, row, col, &styled);
}

// Draws cell i of the row at `col`; returns how many cells it covered (2 for
// a wide character shown whole).
int drawCell(TerminalView& view, const std::vector<Cell>& grid, size_t i, int row, int col, int maxCols) {
  const Cell& cell = grid[i];
  if (cell.ch == WIDE_RIGHT) {  // its left half was not drawn as wide
    putCell(view, row, col, Cell{U' ', cell.attr}, L' ');
    return 1;
  }
  wchar_t glyph = glyphOf(view, cell.ch);
  const bool wide = charset::charColumns(cell.ch) == 2;
  if (!wide) {
    putCell(view, row, col, cell, glyph);
    return 1;
  }
  if (glyph != L'?' && col + 1 < maxCols && grid[i + 1].ch == WIDE_RIGHT) {
    putCell(view, row, col, cell, glyph);
    return 2;
  }
  putCell(view, row, col, cell, L'?');
  return 1;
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
  view.utf8 = localeIsUtf8();
  for (int byte = 0; byte < 256; ++byte) view.glyphs[byte] = glyphFor(static_cast<uint8_t>(byte), view.utf8);
  view.glyphCache.clear();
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
    for (int col = 0; col < maxCols;) {
      size_t i = static_cast<size_t>(row) * snap.cols + col;
      const Cell& cell = snap.grid[i];
      // A wide character is drawn again with its right half.
      bool same = view.shown[i] == cell &&
                  (col + 1 >= maxCols || snap.grid[i + 1].ch != WIDE_RIGHT || view.shown[i + 1] == snap.grid[i + 1]);
      if (same) {
        ++col;
        continue;
      }
      int covered = drawCell(view, snap.grid, i, row, col, maxCols);
      for (int k = 0; k < covered; ++k) view.shown[i + k] = snap.grid[i + k];
      col += covered;
    }
  placeCursor(view, snap, maxRows, maxCols);
  wnoutrefresh(stdscr);
  doupdate();
}

}  // namespace talmir::platform::detail
