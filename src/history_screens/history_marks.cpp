#include "history_screens/history_marks.h"

#include <algorithm>
#include <string_view>

#include "core/text.h"
#include "history/history_rows.h"

namespace talmir::history {

namespace {

constexpr size_t DAY_CHARS = 5;

std::string_view dayOf(const ui::ListItem& row) {
  std::string_view text = row.text;
  if (text.size() <= ROW_TIME_STAMP_AT) return {};
  return text.substr(ROW_TIME_STAMP_AT, DAY_CHARS);
}

bool sameDay(const ui::ListItem& row, std::string_view day) {
  return core::equalsIgnoringCase(dayOf(row), day);
}

void markRange(ui::ListItems& rows, int first, int last) {
  for (int i = std::max(first, 0); i <= last && i < static_cast<int>(rows.size()); ++i) rows[i].marked |= 1;
}

}  // namespace

void markThisDay(ui::ListItems& rows, int count, int row) {
  std::string_view day = dayOf(rows[row]);
  for (int i = row; i >= 0 && sameDay(rows[i], day); --i) rows[i].marked |= 1;
  for (int i = row; i < count; ++i)
    if (sameDay(rows[i], day)) rows[i].marked |= 1;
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
