#include "history_screens/history_marks.h"

#include <algorithm>
#include <string_view>

#include "core/text.h"
#include "history/history_format.h"

namespace talmir::history {

namespace {

constexpr size_t DAY_CHARS = 5;

// From the record, not the row's text: rows get their texts only when drawn.
std::string dayOf(const HistoryView& view, int row) {
  std::string_view stamp = glanceAtRecord(view.contents.rawRecord(view.rowRecord[row])).timeStamp;
  return std::string(stamp.substr(0, std::min(stamp.size(), DAY_CHARS)));
}

bool sameDay(const HistoryView& view, int row, std::string_view day) {
  return core::equalsIgnoringCase(dayOf(view, row), day);
}

void markRange(ui::ListItems& rows, int first, int last) {
  for (int i = std::max(first, 0); i <= last && i < static_cast<int>(rows.size()); ++i) rows[i].marked |= 1;
}

}  // namespace

void markThisDay(HistoryView& view, int count, int row) {
  const std::string day = dayOf(view, row);
  for (int i = row; i >= 0 && sameDay(view, i, day); --i) view.rows[i].marked |= 1;
  for (int i = row; i < count; ++i)
    if (sameDay(view, i, day)) view.rows[i].marked |= 1;
}

void markFromHere(ui::ListItems& rows, int count, int row) { markRange(rows, row, count - 1); }

void markUntilHere(ui::ListItems& rows, int count, int row, int& blockMark) {
  if (blockMark == NO_BLOCK_MARK) {
    markRange(rows, 0, row);
    return;
  }
  // A block mark left from a longer list ends at this list's end.
  int block = std::min(blockMark, count - 1);
  if (block >= row)
    markRange(rows, row, block);
  else
    markRange(rows, block + 1, row);
  blockMark = NO_BLOCK_MARK;
}

void setBlockMark(ui::ListItems& rows, int row, int& blockMark) {
  blockMark = row;
  rows[row].marked |= 1;
}

void unmarkAll(ui::ListItems& rows, int count) {
  for (int i = 0; i < count && i < static_cast<int>(rows.size()); ++i) rows[i].marked &= ~1u;
}

}  // namespace talmir::history
