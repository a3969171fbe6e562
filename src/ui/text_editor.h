// The text viewer and line editor over a caller's block of lines.
#pragma once

#include <cstdint>

#include "ui/text_viewer.h"

namespace talmir::ui {

// Added to editText's line count when the operator left with Escape and
// agreed to drop the changes.
constexpr uint32_t TEXT_DISCARDED = 0xFF000000u;

// Shows the lines in the open window (text in its fillAttr, the line under
// the cursor in editAttr) and lets the operator move through them. With
// FIELD_READ_ONLY in flags it is a viewer; otherwise lines are changed,
// inserted (Enter, while the block has a free slot) and deleted (F1, Ctrl-Y)
// in the block at once. The other editLine flags pass through. Returns the
// line count, plus TEXT_DISCARDED when the caller should not save.
uint32_t editText(const Window& window, TextBlock& block, uint8_t editAttr, uint32_t flags);

}  // namespace talmir::ui
