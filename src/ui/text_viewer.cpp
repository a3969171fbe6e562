#include "ui/text_viewer.h"

#include <algorithm>

#include "ui/window.h"

namespace talmir::ui {

TextBlock textBlockFor(size_t slotBytes, size_t bytes) {
  TextBlock block;
  block.maxLines = slotBytes ? bytes / slotBytes : 0;
  block.maxLineLen = slotBytes > 5 ? slotBytes - 5 : 0;
  return block;
}

void drawTextRow(const Window& window, int row, const std::string& text) {
  int width = window.right - window.left - 1;
  if (width <= 0) return;
  std::string shown = text.substr(0, width);
  shown.resize(width, ' ');
  writeText(window.left + 1, window.top + 1 + row, shown, static_cast<uint8_t>(window.fillAttr));
}

void drawTextPage(const Window& window, int lastRow, std::span<const std::string> lines, int first) {
  static const std::string blank;
  for (int row = 0; row <= lastRow; ++row) {
    size_t index = static_cast<size_t>(first + row);
    drawTextRow(window, row, first + row >= 0 && index < lines.size() ? lines[index] : blank);
  }
}

}  // namespace talmir::ui
