// The screen calls: every one works on the grid under the console lock.
#include <algorithm>

#include "charset/char_width.h"
#include "charset/cp437.h"
#include "charset/utf8.h"
#include "terminal/console.h"
#include "terminal/console_state.h"
#include "terminal/drawing_thread.h"

namespace talmir::platform {
namespace {

using detail::ConsoleState;
using detail::consoleState;

// Runs `change` on the grid under the lock and lets the terminal show it;
// `change` answers whether anything differs now (a cell written as it was
// wakes nobody).
template <typename F>
void changeGrid(F change, const char* call) {
  checkDrawingThread(call);
  ConsoleState& s = consoleState();
  bool terminal = false;
  {
    std::lock_guard lock(s.mutex);
    if (!s.active || !change(s)) return;
    s.gridChanged = true;
    terminal = s.backend == ConsoleBackend::Terminal;
  }
  if (terminal) detail::wakeTerminal();
}

bool inRow(const ConsoleState& s, int row) { return row >= 0 && row < s.rows; }

Cell& cellRef(ConsoleState& s, int row, int col) { return s.grid[static_cast<size_t>(row) * s.cols + col]; }

bool setCell(Cell& cell, Cell value) {
  if (cell == value) return false;
  cell = value;
  return true;
}

// A character without marks; field by field, which keeps the hot loop of
// the program's own texts free of a whole Cell built and read back.
bool setPlain(Cell& c, char32_t ch, uint8_t attr) {
  if (c.ch == ch && c.attr == attr && c.marks[0] == 0 && c.marks[1] == 0) return false;
  c.ch = ch;
  c.attr = attr;
  c.marks = {};
  return true;
}

bool isWideLeft(const Cell& c) { return c.ch >= 0x1100 && charset::charColumns(c.ch) == 2; }

// No half of a wide character at `col` is left without its other half: the
// orphan becomes a blank.
bool mendWideAt(ConsoleState& s, int row, int col) {
  if (!inRow(s, row) || col < 0 || col >= s.cols) return false;
  Cell& c = cellRef(s, row, col);
  const bool rightFollows = col + 1 < s.cols && cellRef(s, row, col + 1).ch == WIDE_RIGHT;
  const bool leftBefore = col > 0 && isWideLeft(cellRef(s, row, col - 1));
  if ((c.ch == WIDE_RIGHT && !leftBefore) || (c.ch != WIDE_RIGHT && !rightFollows && isWideLeft(c)))
    return setCell(c, Cell{U' ', c.attr});
  return false;
}

// After cells [first, last) of a row were written as a whole: only its edges
// can have cut a wide character.
bool mendWideEdges(ConsoleState& s, int row, int first, int last) {
  bool changed = false;
  for (int col : {first - 1, first, last - 1, last}) changed |= mendWideAt(s, row, col);
  return changed;
}

// Calls put(cell, i) for the cells i = 0..count-1 of a row run that lie on the grid.
template <typename F>
void forRun(ConsoleState& s, int row, int col, int count, F put) {
  if (!inRow(s, row) || count <= 0) return;
  int first = std::max(col, 0);
  int last = std::min<long>(static_cast<long>(col) + count, s.cols);  // exclusive
  for (int c = first; c < last; ++c) put(cellRef(s, row, c), c - col);
}

struct Rect {
  int top, left, bottom, right;
};

bool clipRect(const ConsoleState& s, Rect& r) {
  r.top = std::max(r.top, 0);
  r.left = std::max(r.left, 0);
  r.bottom = std::min(r.bottom, s.rows - 1);
  r.right = std::min(r.right, s.cols - 1);
  return r.top <= r.bottom && r.left <= r.right;
}

// Each cell of the rectangle takes the cell `dRow` rows and `dCol` columns
// away from it, or `fill` where that lies outside the rectangle.
void shiftRect(Rect r, int dRow, int dCol, int lines, Cell fill, const char* call) {
  if (lines <= 0) return;
  changeGrid([&](ConsoleState& s) {
    if (!clipRect(s, r)) return false;
    int height = r.bottom - r.top + 1;
    int width = r.right - r.left + 1;
    std::vector<Cell> old;
    old.reserve(static_cast<size_t>(height) * width);
    for (int row = r.top; row <= r.bottom; ++row)
      for (int col = r.left; col <= r.right; ++col) old.push_back(cellRef(s, row, col));
    long sr = static_cast<long>(dRow) * std::min(lines, height);
    long sc = static_cast<long>(dCol) * std::min(lines, width);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        long fromY = y + sr, fromX = x + sc;
        bool inside = fromY >= 0 && fromY < height && fromX >= 0 && fromX < width;
        cellRef(s, r.top + y, r.left + x) = inside ? old[static_cast<size_t>(fromY) * width + fromX] : fill;
      }
    // Moved cells may have left their other half behind.
    for (int row = r.top; row <= r.bottom; ++row)
      for (int col = r.left - 1; col <= r.right + 1; ++col) mendWideAt(s, row, col);
    return true;
  }, call);
}

}  // namespace

uint16_t screenRows() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return s.rows;
}

uint16_t screenCols() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return s.cols;
}

uint32_t resizeCount() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return s.resizeCount;
}

void writeCharStrAtt(int row, int col, std::string_view text, uint8_t attr) {
  changeGrid([&](ConsoleState& s) {
    bool changed = false;
    const int count = static_cast<int>(std::min<size_t>(text.size(), 0x7fffffff));
    forRun(s, row, col, count, [&](Cell& c, int i) {
      changed |= setPlain(c, charset::cp437ToUnicode(static_cast<uint8_t>(text[i])), attr);
    });
    if (changed) mendWideEdges(s, row, col, col + count);
    return changed;
  }, "writeCharStrAtt");
}

namespace {

bool shownAsIs(char32_t cp) { return cp >= 0x20 && (cp < 0x7F || cp > 0x9F) && cp != charset::kReplacement; }

// Lays text out from `col` in at most `limit` columns, calling put(column,
// cell) for each cell; returns the columns used.
template <typename Put>
int layOutText(std::u32string_view text, int col, int limit, uint8_t attr, Put put) {
  int used = 0;
  Cell cell;
  bool pending = false;  // `cell` waits for its marks
  auto flush = [&] {
    if (!pending) return;
    put(col + used, cell);
    if (cell.ch != WIDE_RIGHT && charset::charColumns(cell.ch) == 2) {
      put(col + used + 1, Cell{WIDE_RIGHT, attr});
      used += 2;
    } else {
      used += 1;
    }
    pending = false;
  };
  for (char32_t cp : text) {
    int width = shownAsIs(cp) ? charset::charColumns(cp) : 1;
    if (width == 0) {
      if (!pending) {  // a mark with nothing before it sits on a blank
        if (used + 1 > limit) break;
        cell = Cell{U' ', attr};
        pending = true;
      }
      for (char16_t& slot : cell.marks)
        if (slot == 0 && cp <= 0xFFFF) {
          slot = static_cast<char16_t>(cp);
          break;
        }
      continue;
    }
    flush();
    if (used + width > limit) {
      if (used < limit) {
        cell = Cell{U' ', attr};  // the wide character that does not fit
        pending = true;
      }
      break;
    }
    cell = Cell{shownAsIs(cp) ? cp : U'?', attr};
    pending = true;
  }
  flush();
  return used;
}

}  // namespace

int writeTextAtt(int row, int col, std::u32string_view text, uint8_t attr, int maxColumns) {
  int used = 0;
  changeGrid([&](ConsoleState& s) {
    const int limit = static_cast<int>(std::min<long>(maxColumns, static_cast<long>(s.cols) - col));
    bool changed = false;
    used = layOutText(text, col, limit, attr, [&](int at, const Cell& cell) {
      if (inRow(s, row) && at >= 0 && at < s.cols) changed |= setCell(cellRef(s, row, at), cell);
    });
    if (changed) mendWideEdges(s, row, col, col + used);
    return changed;
  }, "writeTextAtt");
  return used;
}

void writeNChar(int row, int col, uint8_t ch, int count) {
  changeGrid([&](ConsoleState& s) {
    bool changed = false;
    const char32_t glyph = charset::cp437ToUnicode(ch);
    forRun(s, row, col, count, [&](Cell& c, int) { changed |= setPlain(c, glyph, c.attr); });
    if (changed) mendWideEdges(s, row, col, col + count);
    return changed;
  }, "writeNChar");
}

void writeNAttr(int row, int col, uint8_t attr, int count) {
  changeGrid([&](ConsoleState& s) {
    bool changed = false;
    forRun(s, row, col, count, [&](Cell& c, int) {
      changed |= c.attr != attr;
      c.attr = attr;
    });
    return changed;
  }, "writeNAttr");
}

std::vector<Cell> readCellStr(int row, int col, int count) {
  std::vector<Cell> out(static_cast<size_t>(std::max(count, 0)));
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  forRun(s, row, col, count, [&](Cell& c, int i) { out[i] = c; });
  return out;
}

void writeCellStr(int row, int col, std::span<const Cell> cells) {
  changeGrid([&](ConsoleState& s) {
    bool changed = false;
    const int count = static_cast<int>(std::min<size_t>(cells.size(), 0x7fffffff));
    forRun(s, row, col, count, [&](Cell& c, int i) { changed |= setCell(c, cells[i]); });
    if (changed) mendWideEdges(s, row, col, col + count);
    return changed;
  }, "writeCellStr");
}

void scrollUp(int top, int left, int bottom, int right, int lines, Cell fill) {
  shiftRect({top, left, bottom, right}, 1, 0, lines, fill, "scrollUp");
}

void scrollDown(int top, int left, int bottom, int right, int lines, Cell fill) {
  shiftRect({top, left, bottom, right}, -1, 0, lines, fill, "scrollDown");
}

void scrollLeft(int top, int left, int bottom, int right, int lines, Cell fill) {
  shiftRect({top, left, bottom, right}, 0, 1, lines, fill, "scrollLeft");
}

void scrollRight(int top, int left, int bottom, int right, int lines, Cell fill) {
  shiftRect({top, left, bottom, right}, 0, -1, lines, fill, "scrollRight");
}

void setCursorPos(int row, int col) {
  changeGrid([&](ConsoleState& s) {
    ScreenPos wanted{static_cast<uint16_t>(std::clamp(row, 0, 0xFFFF)),
                     static_cast<uint16_t>(std::clamp(col, 0, 0xFFFF))};
    if (s.cursor == wanted) return false;
    s.cursor = wanted;
    return true;
  }, "setCursorPos");
}

ScreenPos cursorPos() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return s.cursor;
}

void setCursorVisible(bool visible) {
  changeGrid([&](ConsoleState& s) {
    if (s.cursorShown == visible) return false;
    s.cursorShown = visible;
    return true;
  }, "setCursorVisible");
}

bool cursorVisible() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return s.cursorShown;
}

namespace detail {

void resetGrid(ConsoleState& s, uint16_t rows, uint16_t cols) {
  s.rows = rows;
  s.cols = cols;
  s.grid.assign(static_cast<size_t>(rows) * cols, Cell{});
  s.gridChanged = true;
}

void resizeGrid(ConsoleState& s, uint16_t rows, uint16_t cols) {
  std::vector<Cell> grid(static_cast<size_t>(rows) * cols, Cell{});
  for (int r = 0; r < std::min(rows, s.rows); ++r)
    for (int c = 0; c < std::min(cols, s.cols); ++c)
      grid[static_cast<size_t>(r) * cols + c] = s.grid[static_cast<size_t>(r) * s.cols + c];
  s.grid = std::move(grid);
  s.rows = rows;
  s.cols = cols;
  s.gridChanged = true;
}

void terminalResizedLocked(ConsoleState& s, uint16_t rows, uint16_t cols) {
  if (rows == 0 || cols == 0 || (rows == s.rows && cols == s.cols)) return;
  resizeGrid(s, rows, cols);
  ++s.resizeCount;
  // Readers waiting for input look at the count at least once per wait.
  s.inputChanged.notify_all();
}

}  // namespace detail
}  // namespace talmir::platform
