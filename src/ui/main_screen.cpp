#include "ui/main_screen.h"

#include <deque>

#include "ui/colours.h"
#include "ui/main_queue.h"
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

// The drawing thread's alone: no lock.
struct MainScreenState {
  bool hidden = false;
  bool covered = false;
  bool missed = false;                // a posted line was kept, not drawn
  std::deque<OverviewLine> overview;  // oldest first, at most OVERVIEW_ROWS
};

MainScreenState mainScreen;

int overviewRight() { return screen.cols - STATS_WIDTH - 1; }

// One panel row: the text cut to the panel, blanks behind it, all in attr.
void drawOverviewRow(int row, const OverviewLine& line) {
  const int width = overviewRight();
  std::string text = line.text.substr(0, std::max(width - 1, 0));
  text.resize(std::max(width, 0), ' ');
  writeText(1, row, text, line.attr);
}

// The kept lines on the panel's rows, newest on the last.
void drawKeptOverview() {
  const auto& lines = mainScreen.overview;
  // Rows above the oldest line keep the panel's colour.
  const int first = OVERVIEW_FIRST_ROW + static_cast<int>(OVERVIEW_ROWS - lines.size());
  for (int row = OVERVIEW_FIRST_ROW; row < first; ++row) drawOverviewRow(row, {"", mainColour(1)});
  for (size_t i = 0; i < lines.size(); ++i) drawOverviewRow(first + static_cast<int>(i), lines[i]);
}

void keepOverviewLine(const std::string& text, uint8_t attr) {
  auto& lines = mainScreen.overview;
  lines.push_back({text, attr});
  if (lines.size() > OVERVIEW_ROWS) lines.pop_front();
}

void applyOverviewLine(const Posted& item) {
  if (mainScreenShown()) {
    addOverviewLine(item.text, item.colour);
    return;
  }
  keepOverviewLine(item.text, item.colour ? item.colour : mainColour(1));
  mainScreen.missed = true;
}

}  // namespace

void setMainScreenHidden(bool hidden) { mainScreen.hidden = hidden; }

bool mainScreenHidden() { return mainScreen.hidden; }

void setMainScreenCovered(bool covered) { mainScreen.covered = covered; }

bool mainScreenShown() { return !mainScreen.hidden && !mainScreen.covered; }

void addOverviewLine(const std::string& text, uint8_t attr) {
  if (attr == 0) attr = mainColour(1);
  keepOverviewLine(text, attr);
  const int right = overviewRight();
  if (mainScreen.hidden || right < 2) return;
  hidePointer();
  platform::scrollUp(OVERVIEW_FIRST_ROW, 1, OVERVIEW_FIRST_ROW + 3, right, 1, platform::Cell{' ', attr});
  platform::writeCharStrAtt(OVERVIEW_FIRST_ROW + 3, 1, std::string_view(text).substr(0, right - 1), attr);
  showPointer();
}

void postOverviewLine(const std::string& text, uint8_t attr) {
  postOrApply(Posted{applyOverviewLine, text, attr});
}

void redrawOverviewPanel() {
  mainScreen.missed = false;
  drawKeptOverview();
}

void revealMainScreen() {
  mainScreen.hidden = false;
  redrawOverviewPanel();
}

void uncoverMainScreen() {
  mainScreen.covered = false;
  if (mainScreen.missed && !mainScreen.hidden) redrawOverviewPanel();
}

void clearOverviewPanel() {
  mainScreen.overview.clear();
  mainScreen.missed = false;
}

}  // namespace talmir::ui
