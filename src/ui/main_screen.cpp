#include "ui/main_screen.h"

#include <atomic>
#include <deque>

#include "ui/colours.h"
#include "ui/window.h"

namespace talmir::ui {

namespace {

constexpr size_t OVERVIEW_ROWS = 4;
constexpr int OVERVIEW_FIRST_ROW = 2;
constexpr int STATS_WIDTH = 30;

struct OverviewLine {
  std::string text;
  uint8_t attr = 0;
};

struct MainScreenShare {
  std::mutex mutex;  // a draw of another thread, a hide, a change of size: one at a time
  std::atomic<bool> hidden{false};
  std::deque<OverviewLine> overview;  // oldest first, at most OVERVIEW_ROWS
};

MainScreenShare& share() {
  static MainScreenShare* s = new MainScreenShare;  // drawn on until the last thread ends
  return *s;
}

int overviewRight() { return screen.cols - STATS_WIDTH - 1; }

// One panel row: the text cut to the panel, blanks behind it, all in attr.
void drawOverviewRow(int row, const OverviewLine& line) {
  const int width = overviewRight();
  std::string text = line.text.substr(0, std::max(width - 1, 0));
  text.resize(std::max(width, 0), ' ');
  writeText(1, row, text, line.attr);
}

// The kept lines on the panel's rows, newest on the last; the caller holds the lock.
void drawKeptOverview() {
  const auto& lines = share().overview;
  // Rows above the oldest line keep the panel's colour.
  const int first = OVERVIEW_FIRST_ROW + static_cast<int>(OVERVIEW_ROWS - lines.size());
  for (int row = OVERVIEW_FIRST_ROW; row < first; ++row) drawOverviewRow(row, {"", mainColour(1)});
  for (size_t i = 0; i < lines.size(); ++i) drawOverviewRow(first + static_cast<int>(i), lines[i]);
}

}  // namespace

void setMainScreenHidden(bool hidden) {
  std::lock_guard lock(share().mutex);
  share().hidden = hidden;
}

bool mainScreenHidden() { return share().hidden; }

void drawOnMainScreen(const std::function<void()>& draw) {
  std::lock_guard lock(share().mutex);
  if (!share().hidden) draw();
}

std::unique_lock<std::mutex> lockMainScreen() { return std::unique_lock(share().mutex); }

void addOverviewLine(const std::string& text, uint8_t attr) {
  if (attr == 0) attr = mainColour(1);
  std::lock_guard lock(share().mutex);
  auto& lines = share().overview;
  lines.push_back({text, attr});
  if (lines.size() > OVERVIEW_ROWS) lines.pop_front();
  const int right = overviewRight();
  if (share().hidden || right < 2) return;
  hidePointer();
  platform::scrollUp(OVERVIEW_FIRST_ROW, 1, OVERVIEW_FIRST_ROW + 3, right, 1, platform::Cell{' ', attr});
  platform::writeCharStrAtt(OVERVIEW_FIRST_ROW + 3, 1, std::string_view(text).substr(0, right - 1), attr);
  showPointer();
}

void redrawOverviewPanel() {
  std::lock_guard lock(share().mutex);
  drawKeptOverview();
}

void revealMainScreen() {
  std::lock_guard lock(share().mutex);
  share().hidden = false;
  drawKeptOverview();
}

void clearOverviewPanel() {
  std::lock_guard lock(share().mutex);
  share().overview.clear();
}

}  // namespace talmir::ui
