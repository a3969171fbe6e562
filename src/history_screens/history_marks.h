// The mark operations of the session list's row menu, on the rows' mark bits.
// A row's day is the first five characters of its session's time stamp (day,
// blank, two letters of the month).
#pragma once

#include "history_screens/history_view.h"
#include "ui/list_selector.h"

namespace talmir::history {

constexpr int NO_BLOCK_MARK = -1;

// Marks the rows of the row's day: upwards while they share it, and every
// row below that shares it.
void markThisDay(HistoryView& view, int count, int row);
void markFromHere(ui::ListItems& rows, int count, int row);
// With a block mark: the rows between it and this row (the block mark's row
// itself only when it lies at or after this one); without one, the first row
// through this one. The block mark is used up.
void markUntilHere(ui::ListItems& rows, int count, int row, int& blockMark);
void setBlockMark(ui::ListItems& rows, int row, int& blockMark);
void unmarkAll(ui::ListItems& rows, int count);

}  // namespace talmir::history
