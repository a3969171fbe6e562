#include "app/cursor.h"

#include <algorithm>

namespace talmir::app {

CursorRedraw cursorDown(Cursor& c, int count, int page) {
  if (c.index >= count - 1) return CursorRedraw::None;
  ++c.index;
  if (c.offset >= page - 1) return CursorRedraw::ScrollUp;
  ++c.offset;
  return CursorRedraw::Rows;
}

CursorRedraw cursorUp(Cursor& c) {
  if (c.index <= 0) return CursorRedraw::None;
  --c.index;
  if (c.offset == 0) return CursorRedraw::ScrollDown;
  --c.offset;
  return CursorRedraw::Rows;
}

CursorRedraw cursorPageDown(Cursor& c, int count, int page) {
  if (count == 0) return CursorRedraw::None;
  if (c.offset < page - 1) {
    // The cursor goes to the bottom row, or to the last node above it.
    int step = std::min(page - c.offset, count - c.index);
    c.index += step - 1;
    c.offset += step - 1;
  } else {
    c.index = std::min(c.index + page, count - 1);
  }
  return CursorRedraw::Page;
}

CursorRedraw cursorPageUp(Cursor& c, int page) {
  if (c.index == c.offset) {
    c.index = c.offset = 0;
  } else if (c.offset != 0) {
    c.index -= c.offset;
    c.offset = 0;
  } else {
    c.index = std::max(c.index - page, 0);
  }
  return CursorRedraw::Page;
}

CursorRedraw cursorEnd(Cursor& c, int count, int page) {
  if (count == 0) return CursorRedraw::None;
  c.index = count - 1;
  c.offset = count > page ? page - 1 : c.index;
  return CursorRedraw::Page;
}

CursorRedraw cursorHome(Cursor& c) {
  c.index = c.offset = 0;
  return CursorRedraw::Page;
}

void keepCursorInList(Cursor& c, int count, int page) {
  if (count <= 0) {
    c = Cursor{};
    return;
  }
  c.index = std::clamp(c.index, 0, count - 1);
  c.offset = std::clamp(c.offset, 0, std::max(page - 1, 0));
  // The window starts no lower than it must: rows above it come in before
  // rows below it stand empty, and it never starts before the first node.
  const int first = std::clamp(c.index - c.offset, 0, std::max(count - page, 0));
  c.offset = c.index - first;
}

void cursorToRow(Cursor& c, int row, int count) {
  if (row < c.offset) {
    c.index -= c.offset - row;
    c.offset = row;
  } else if (c.index + (row - c.offset) < count) {
    c.index += row - c.offset;
    c.offset = row;
  }
}

CursorRedraw cursorToIndex(Cursor& c, int index, int count, int page) {
  if (index < 0 || index >= count || index == c.index) return CursorRedraw::None;
  const int first = c.index - c.offset;
  if (index >= first && index < first + page) {
    c.offset = index - first;
    c.index = index;
    return CursorRedraw::Rows;
  }
  // Out of sight: the row comes to the middle of the page, or as low as the list's start allows.
  c.index = index;
  c.offset = std::min(index, std::max(page / 2, 0));
  return CursorRedraw::Page;
}

}  // namespace talmir::app
