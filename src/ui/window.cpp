#include "ui/window.h"

#include <algorithm>
#include <new>

#include "ui/colours.h"
#include "ui/main_screen.h"

namespace talmir::ui {

Screen screen;

namespace {

constexpr BoxChars SINGLE_BOX{0xC4, 0xB3, 0xDA, 0xC0, 0xBF, 0xD9};
constexpr BoxChars DOUBLE_BOX{0xCD, 0xBA, 0xC9, 0xC8, 0xBB, 0xBC};

int widthOf(const Window& w) { return w.right - w.left + 1; }
int heightOf(const Window& w) { return w.bottom - w.top + 1; }

}  // namespace

const BoxChars& boxChars(uint32_t style) { return (style & 0xFF) == BOX_DOUBLE ? DOUBLE_BOX : SINGLE_BOX; }

void setCursorVisible(bool visible) { platform::setCursorVisible(visible); }

void hidePointer() { platform::hideMousePointer(); }

void showPointer() { platform::showMousePointer(); }

void writeText(int col, int row, std::string_view text, uint8_t attr) {
  hidePointer();
  platform::writeCharStrAtt(row, col, text, attr);
  showPointer();
}

void drawLine(int x1, int y1, int x2, int y2, uint8_t attr, uint8_t ch) {
  if (y1 == y2) {
    platform::writeNChar(y1, x1, ch, x2 - x1 + 1);
    platform::writeNAttr(y1, x1, attr, x2 - x1 + 1);
  }
  if (x1 == x2 && y1 != y2) {
    const std::string cell(1, static_cast<char>(ch));
    for (int y = y1; y <= y2; ++y) platform::writeCharStrAtt(y, x1, cell, attr);
  }
}

void drawBox(int x1, int y1, int x2, int y2, uint8_t attr, uint32_t style) {
  const BoxChars& b = boxChars(style);
  auto put = [attr](int x, int y, uint8_t ch) {
    platform::writeCharStrAtt(y, x, std::string(1, static_cast<char>(ch)), attr);
  };
  put(x1, y1, b.topLeft);
  put(x2, y1, b.topRight);
  put(x1, y2, b.bottomLeft);
  put(x2, y2, b.bottomRight);
  if (x2 - x1 > 1) {
    drawLine(x1 + 1, y1, x2 - 1, y1, attr, b.horizontal);
    drawLine(x1 + 1, y2, x2 - 1, y2, attr, b.horizontal);
  }
  for (int y = y1 + 1; y < y2; ++y) {
    put(x1, y, b.vertical);
    put(x2, y, b.vertical);
  }
}

void fillArea(int x1, int y1, int x2, int y2, uint8_t attr) {
  for (int y = y1; y <= y2; ++y) {
    platform::writeNChar(y, x1, ' ', x2 - x1);
    platform::writeNAttr(y, x1, attr, x2 - x1);
  }
}

bool openWindow(Window& w) {
  hidePointer();
  const int width = widthOf(w);
  const int height = heightOf(w);
  bool saved = false;
  try {
    w.saved.assign(static_cast<size_t>(width) * height, platform::Cell{0, 0});
    for (int row = 0; row < height; ++row) {
      std::vector<platform::Cell> cells = platform::readCellStr(w.top + row, w.left, width);
      std::copy(cells.begin(), cells.end(), w.saved.begin() + static_cast<ptrdiff_t>(row) * width);
    }
    saved = true;
  } catch (const std::bad_alloc&) {
    // Without the saved cells the window can still be shown, but nothing
    // may be written back from a half-filled buffer when it closes.
    std::vector<platform::Cell>().swap(w.saved);
  }
  fillArea(w.left, w.top, w.right, w.bottom, static_cast<uint8_t>(w.fillAttr));
  if ((w.frameStyle & 0xFF) != BOX_NONE)
    drawBox(w.left, w.top, w.right, w.bottom, static_cast<uint8_t>(w.frameAttr), w.frameStyle);
  showPointer();
  return saved;
}

void closeWindow(Window& w) {
  const int width = widthOf(w);
  if (w.saved.size() != static_cast<size_t>(width) * heightOf(w)) {
    std::vector<platform::Cell>().swap(w.saved);
    return;
  }
  hidePointer();
  for (int row = 0; row < heightOf(w); ++row) {
    auto first = w.saved.begin() + static_cast<ptrdiff_t>(row) * width;
    platform::writeCellStr(w.top + row, w.left, std::span<const platform::Cell>(&*first, width));
  }
  std::vector<platform::Cell>().swap(w.saved);
  showPointer();
}

void centreWindowIn(Window& w, int cols, int rows) {
  const int width = w.right - w.left;
  const int height = w.bottom - w.top;
  const int left = std::max(0, (cols - width) / 2);
  const int top = std::max(0, (rows - height) / 2);
  w.left = static_cast<uint16_t>(left);
  w.top = static_cast<uint16_t>(top);
  w.right = static_cast<uint16_t>(left + width);
  w.bottom = static_cast<uint16_t>(top + height);
}

void centreWindow(Window& w) { centreWindowIn(w, screen.cols, screen.rows); }

void writeInWindow(const Window& w, int dx, int dy, std::string_view text, uint8_t attr) {
  writeText(w.left + dx, w.top + dy, text, attr ? attr : static_cast<uint8_t>(w.fillAttr));
}

void writeCentred(const Window& w, int dy, std::string_view text, uint8_t attr) {
  const int length = static_cast<int>(text.size());
  writeInWindow(w, (w.right - w.left - length) / 2 + 1, dy, text, attr);
}

void writeTitle(const Window& w, std::string_view text, bool centred) {
  const int length = static_cast<int>(text.size());
  const int col = centred ? w.left + (w.right - w.left - length) / 2 : w.left + 2;
  writeText(col, w.top, text, static_cast<uint8_t>(w.frameAttr));
}

void showStatus(std::string_view text) {
  if (mainScreenHidden()) return;  // shown again with the whole screen
  const int row = screen.rows - 1;
  const int cols = screen.cols;
  const uint8_t attr = mainColour(16);
  const int n = std::min<int>(static_cast<int>(text.size()), cols - 1);
  platform::writeCharStrAtt(row, 0, text.substr(0, n), attr);
  if (n < cols) drawLine(n, row, cols - 1, row, attr, ' ');
  if (cols - 1 > 100 && screen.drawClock) screen.drawClock(attr);
}

}  // namespace talmir::ui
