// A block of text lines as the viewer and the editor show them, and the
// drawing of one page of it inside a window.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace talmir::ui {

struct Window;

// The usual layout: the 65,000-byte work buffer cut into 256-byte slots.
constexpr size_t TEXT_SLOT_BYTES = 256;
constexpr size_t TEXT_BLOCK_BYTES = 65000;

// The caller's lines. A line holds at most maxLineLen characters; the block
// has room for maxLines lines, so the editor inserts only while a slot is free.
struct TextBlock {
  std::vector<std::string> lines;
  size_t maxLines = TEXT_BLOCK_BYTES / TEXT_SLOT_BYTES;
  size_t maxLineLen = TEXT_SLOT_BYTES - 5;
};

// The room of a buffer of `bytes` bytes in slots of `slotBytes`.
TextBlock textBlockFor(size_t slotBytes, size_t bytes = TEXT_BLOCK_BYTES);

// Draws lines first, first + 1, ... on inside rows 0 .. lastRow of the window,
// each cut to the inside width in fillAttr, the rest of the row blanked; rows
// without a line are blanked.
void drawTextPage(const Window& window, int lastRow, std::span<const std::string> lines, int first);

// One inside row: the text cut to the inside width, the rest blanked.
void drawTextRow(const Window& window, int row, const std::string& text);

}  // namespace talmir::ui
