#include "monitor_screens/pipe_view.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <string>

#include "core/log.h"
#include "monitor/monitor_hooks.h"
#include "monitor/pipe_line.h"
#include "terminal/console.h"
#include "ui/colours.h"
#include "ui/window.h"

namespace talmir::monitor {

namespace {

constexpr int VIEW_ROLE = 8;
constexpr int LOG_ROLE = 2;
// More than the tallest view: the view can be drawn again whole.
constexpr size_t RECENT_MAX = 256;

struct PipeView {
  std::mutex mutex;  // area, row, recent lines and every draw
  PipeArea area;
  int row = 0;
  std::atomic<size_t> shownLine{0};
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

// The next row, scrolling the view when the last row is taken. Under the lock.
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

bool mayDrawView() { return monitorMayDraw() && view.area.bottom >= view.area.top; }

// Under the lock.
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
  std::lock_guard lock(view.mutex);
  view.recent.emplace_back(text);
  if (view.recent.size() > RECENT_MAX) view.recent.pop_front();
  if (!mayDrawView()) {
    view.missed = true;
    return;
  }
  drawRow(text);
}

}  // namespace

void setPipeArea(int top, int bottom) {
  setLineDisplay(showInPipeView);
  std::lock_guard lock(view.mutex);
  view.area = PipeArea{top, bottom};
  view.row = std::clamp(view.row, top, std::max(top, bottom));
}

PipeArea pipeArea() {
  std::lock_guard lock(view.mutex);
  return view.area;
}

int pipeRow() {
  std::lock_guard lock(view.mutex);
  return view.row;
}

size_t shownLine() { return view.shownLine; }
void setShownLine(size_t lineIndex) { view.shownLine = lineIndex; }

void showInPipeView(std::string_view text, size_t lineIndex) {
  if (lineIndex != view.shownLine) return;
  text = withoutLineEnd(text);
  if (!text.empty() && text[0] == '~') {
    if (monitorMayDraw()) core::writeLog(text, ui::mainColour(LOG_ROLE));
    return;
  }
  drawViewLine(text);
}

void clearPipeView() {
  std::lock_guard lock(view.mutex);
  view.recent.clear();
  view.missed = false;
  fillView();
}

void redrawPipeView() {
  std::lock_guard lock(view.mutex);
  if (!mayDrawView()) return;
  view.missed = false;
  fillView();
  // The first line goes below the top row, as for a cleared view.
  const size_t rows = static_cast<size_t>(view.area.bottom - view.area.top);
  size_t first = view.recent.size() > rows ? view.recent.size() - rows : 0;
  for (size_t i = first; i < view.recent.size(); ++i) drawRow(view.recent[i]);
}

void catchUpPipeView() {
  bool missed;
  {
    std::lock_guard lock(view.mutex);
    missed = view.missed;
  }
  if (missed) redrawPipeView();
}

void waitForPipeView() { std::lock_guard lock(view.mutex); }

}  // namespace talmir::monitor
