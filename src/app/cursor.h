// The current node of the main list and its row: the arithmetic of cursor
// movement and paging, apart from any drawing.
#pragma once

namespace talmir::app {

struct Cursor {
  int index = 0;   // current node in the node list
  int offset = 0;  // its row counted from the list's first row
};

// What the screen must do after a move.
enum class CursorRedraw {
  None,        // nothing moved
  Rows,        // old and new row only
  ScrollUp,    // scroll the list area up one row, then draw the new row
  ScrollDown,  // scroll the list area down one row
  Page,        // redraw the whole list from its first shown node
};

CursorRedraw cursorDown(Cursor& c, int count, int page);
CursorRedraw cursorUp(Cursor& c);
CursorRedraw cursorPageDown(Cursor& c, int count, int page);
CursorRedraw cursorPageUp(Cursor& c, int page);
CursorRedraw cursorEnd(Cursor& c, int count, int page);
CursorRedraw cursorHome(Cursor& c);
// After a rescan the list may have shrunk.
void keepCursorInList(Cursor& c, int count, int page);
// A click on list row `row` (0-based from the list top).
void cursorToRow(Cursor& c, int row, int count);
// Straight to node `index`: its row when it is shown, else a new page.
CursorRedraw cursorToIndex(Cursor& c, int index, int count, int page);

}  // namespace talmir::app
