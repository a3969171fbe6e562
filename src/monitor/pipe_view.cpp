#include "monitor/pipe_view.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

#include "core/log.h"
#include "monitor/monitor_hooks.h"
#include "platform/console.h"
#include "ui/colours.h"
#include "ui/window.h"

namespace talmir::monitor {

namespace {

constexpr int VIEW_ROLE = 8;
constexpr int LOG_ROLE = 2;

struct PipeView {
  std::mutex mutex;  // area, row and every draw
  PipeArea area;
  int row = 0;
  std::atomic<size_t> shownLine{0};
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

void drawViewLine(std::string_view text) {
  std::lock_guard lock(view.mutex);
  if (!monitorMayDraw() || view.area.bottom < view.area.top) return;
  const size_t width = static_cast<size_t>(std::max(0, ui::screen.cols - 2));
  // Padded to the width: the row may still hold an older, longer line.
  std::string shown(text.substr(0, width));
  shown.resize(width, ' ');
  ui::writeText(1, nextRow(), shown, ui::mainColour(VIEW_ROLE));
}

}  // namespace

void setPipeArea(int top, int bottom) {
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
  if (lineIndex != view.shownLine || !monitorMayDraw()) return;
  text = withoutLineEnd(text);
  if (!text.empty() && text[0] == '~') {
    core::writeLog(text, ui::mainColour(LOG_ROLE));
    return;
  }
  drawViewLine(text);
}

void clearPipeView() {
  std::lock_guard lock(view.mutex);
  const PipeArea& a = view.area;
  if (a.bottom >= a.top) ui::fillArea(1, a.top, ui::screen.cols - 1, a.bottom, ui::mainColour(VIEW_ROLE));
  view.row = a.top;
}

void waitForPipeView() { std::lock_guard lock(view.mutex); }

}  // namespace talmir::monitor
