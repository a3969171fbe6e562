#include "monitor_screens/pipe_view.h"

#include <algorithm>
#include <deque>
#include <string>

#include "core/log.h"
#include "monitor/pipe_line.h"
#include "terminal/console.h"
#include "ui/colours.h"
#include "ui/main_queue.h"
#include "ui/main_screen.h"
#include "ui/window.h"

namespace talmir::monitor {

namespace {

constexpr int VIEW_ROLE = 8;
constexpr int LOG_ROLE = 2;
// More than the tallest view: the view can be drawn again whole.
constexpr size_t RECENT_MAX = 256;

// The drawing thread's alone: the status lines of other threads reach it
// through the main queue.
struct PipeView {
  PipeArea area;
  int row = 0;
  size_t shownLine = 0;
  // The shown line's latest status lines, so that a view drawn anew (new
  // size, end of blanking, a key's menus gone) shows them again.
  std::deque<std::string> recent;
  bool missed = false;  // a line came while the view could not be drawn
};

PipeView view;

std::string_view withoutLineEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The next row, scrolling the view when the last row is taken.
int nextRow() {
  const PipeArea& a = view.area;
  if (view.row >= a.bottom) {
    platform::scrollUp(a.top, 1, a.bottom, ui::screen.cols - 2, 1,
                       platform::Cell{' ', ui::mainColour(VIEW_ROLE)});
    view.row = a.bottom;
  } else {
    ++view.row;
  }
  return view.row;
}

bool mayDrawView() { return ui::mainScreenShown() && view.area.bottom >= view.area.top; }

void drawRow(std::string_view text) {
  const size_t width = static_cast<size_t>(std::max(0, ui::screen.cols - 2));
  // Padded to the width: the row may still hold an older, longer line.
  std::string shown(text.substr(0, width));
  shown.resize(width, ' ');
  ui::writeText(1, nextRow(), shown, ui::mainColour(VIEW_ROLE));
}

void fillView() {
  const PipeArea& a = view.area;
  if (a.bottom >= a.top) ui::fillArea(1, a.top, ui::screen.cols - 1, a.bottom, ui::mainColour(VIEW_ROLE));
  view.row = a.top;
}

void drawViewLine(std::string_view text) {
  view.recent.emplace_back(text);
  if (view.recent.size() > RECENT_MAX) view.recent.pop_front();
  if (!mayDrawView()) {
    view.missed = true;
    return;
  }
  drawRow(text);
}

// A status line on the drawing thread: the shown line's, into the view; a
// line starting with "~" to the log writer.
void applyStatusLine(const ui::Posted& item) {
  if (item.line != view.shownLine) return;
  std::string_view text = withoutLineEnd(item.text);
  if (!text.empty() && text[0] == '~') {
    core::writeLog(text, ui::mainColour(LOG_ROLE));
    return;
  }
  drawViewLine(text);
}

}  // namespace

void setPipeArea(int top, int bottom) {
  setLineDisplay(showInPipeView);
  view.area = PipeArea{top, bottom};
  view.row = std::clamp(view.row, top, std::max(top, bottom));
}

PipeArea pipeArea() { return view.area; }

int pipeRow() { return view.row; }

size_t shownLine() { return view.shownLine; }
void setShownLine(size_t lineIndex) { view.shownLine = lineIndex; }

void showInPipeView(std::string_view text, size_t lineIndex) {
  ui::postOrApply(ui::Posted{applyStatusLine, std::string(text), 0, lineIndex});
}

void clearPipeView() {
  view.recent.clear();
  view.missed = false;
  fillView();
}

void redrawPipeView() {
  if (!mayDrawView()) return;
  view.missed = false;
  fillView();
  // The first line goes below the top row, as for a cleared view.
  const size_t rows = static_cast<size_t>(view.area.bottom - view.area.top);
  size_t first = view.recent.size() > rows ? view.recent.size() - rows : 0;
  for (size_t i = first; i < view.recent.size(); ++i) drawRow(view.recent[i]);
}

void catchUpPipeView() {
  if (view.missed) redrawPipeView();
}

}  // namespace talmir::monitor
