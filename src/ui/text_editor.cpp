#include "ui/text_editor.h"

#include <algorithm>

#include "terminal/console.h"
#include "ui/edit_line.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace talmir::ui {

namespace {

struct Editor {
  const Window& win;
  TextBlock& block;
  uint8_t editAttr;
  uint32_t flags;
  bool viewer;
  int lastRow;  // last inside row
  int cur = 0;  // current line
  int row = 0;  // its inside row
  bool done = false;
  bool discarded = false;
};

int count(const Editor& e) { return static_cast<int>(e.block.lines.size()); }
int firstShown(const Editor& e) { return e.cur - e.row; }
void drawPage(const Editor& e) { drawTextPage(e.win, e.lastRow, e.block.lines, firstShown(e)); }

void scrollInside(const Editor& e, bool up) {
  const Window& w = e.win;
  platform::Cell blank{' ', static_cast<uint8_t>(w.fillAttr)};
  if (up)
    platform::scrollUp(w.top + 1, w.left + 1, w.bottom - 1, w.right - 1, 1, blank);
  else
    platform::scrollDown(w.top + 1, w.left + 1, w.bottom - 1, w.right - 1, 1, blank);
}

void lineDown(Editor& e) {
  if (e.cur >= count(e) - 1) return;
  ++e.cur;
  if (e.row < e.lastRow)
    ++e.row;
  else
    scrollInside(e, true);
}

void lineUp(Editor& e) {
  if (e.cur <= 0) return;
  --e.cur;
  if (e.row > 0)
    --e.row;
  else
    scrollInside(e, false);
}

void pageDown(Editor& e) {
  if (e.cur >= count(e) - 1) return;
  e.cur = std::min(e.cur + e.lastRow + 1, count(e) - 1);
  drawPage(e);
}

// Back by two lines fewer than a page, so the old top stays in sight; at
// least one line, also in windows of one or two rows.
void pageUp(Editor& e) {
  if (e.cur <= 0) return;
  if (e.cur <= e.lastRow) {
    e.cur = e.row = 0;
  } else {
    e.cur -= std::max(e.lastRow - 1, 1);
    e.row = std::min(e.row, e.cur);
  }
  drawPage(e);
}

void insertLine(Editor& e) {
  if (e.block.lines.size() >= e.block.maxLines) return;
  e.block.lines.insert(e.block.lines.begin() + e.cur + 1, std::string());
  ++e.cur;
  if (e.row < e.lastRow) ++e.row;
  drawPage(e);
}

// After the last line is deleted its predecessor becomes current, so that
// nothing is ever edited beyond the text.
void deleteLine(Editor& e) {
  if (count(e) == 0) return;
  e.block.lines.erase(e.block.lines.begin() + e.cur);
  if (e.cur >= count(e) && e.cur > 0) {
    --e.cur;
    if (e.row > 0) --e.row;
  }
  drawPage(e);
}

void askToLeave(Editor& e) {
  if (messageBox("WARNING", "Changes not saved, leave anyway ?", 50, 5, MSG_QUESTION) == 1)
    e.done = e.discarded = true;
}

void act(Editor& e, int end) {
  switch (end) {
    case END_CANCEL:
      if (e.viewer)
        e.done = true;
      else
        askToLeave(e);
      break;
    case END_F2:
      e.done = true;
      break;
    case END_DOWN:
      lineDown(e);
      break;
    case END_UP:
      lineUp(e);
      break;
    case END_PGDN:
      pageDown(e);
      break;
    case END_PGUP:
      pageUp(e);
      break;
    case END_ENTER:
      if (!e.viewer) insertLine(e);
      break;
    case END_CTRL_Y:
    case END_F1:
      if (!e.viewer) deleteLine(e);
      break;
    default:
      break;
  }
}

// An empty block still offers one line to type into; it joins the block
// once it holds text or Enter is pressed on it.
int editCurrent(Editor& e) {
  const Window& w = e.win;
  uint32_t flags = e.flags | FIELD_SHOW | FIELD_UP_DOWN | FIELD_FKEYS | FIELD_VIEWER;
  int width = w.right - w.left - 1;
  int maxLen = static_cast<int>(e.block.maxLineLen);
  int row = w.top + 1 + e.row;
  if (e.cur < count(e))
    return editLine(w.left + 1, row, e.block.lines[e.cur], maxLen, width, e.editAttr, flags);
  std::string spare;
  int end = editLine(w.left + 1, row, spare, maxLen, width, e.editAttr, flags);
  bool keep = !e.viewer && (!spare.empty() || end == END_ENTER);
  if (keep && e.block.lines.size() < e.block.maxLines) e.block.lines.push_back(spare);
  return end;
}

// The line edited in this pass goes back to the text colour wherever it is
// shown now.
void restoreRow(const Editor& e, int line) {
  int row = line - firstShown(e);
  if (row < 0 || row > e.lastRow) return;
  static const std::string blank;
  drawTextRow(e.win, row, line < count(e) ? e.block.lines[line] : blank);
}

}  // namespace

uint32_t editText(const Window& window, TextBlock& block, uint8_t editAttr, uint32_t flags) {
  Editor e{.win = window,
           .block = block,
           .editAttr = editAttr,
           .flags = flags,
           .viewer = (flags & FIELD_READ_ONLY) != 0,
           .lastRow = window.bottom - window.top - 2};
  drawPage(e);
  // Keys typed ahead and pasted lines wait in the queue for the next line's input.
  while (!e.done) {
    int old = e.cur;
    act(e, editCurrent(e));
    restoreRow(e, old);
  }
  uint32_t result = static_cast<uint32_t>(count(e));
  return e.discarded ? result + TEXT_DISCARDED : result;
}

}  // namespace talmir::ui
