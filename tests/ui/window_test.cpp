#include "ui/window.h"

#include <string>
#include <vector>

#include "config/settings.h"
#include "core/app_state.h"
#include "headless_ui.h"
#include "ui/colours.h"
#include "ui/main_screen.h"

namespace talmir::ui {
namespace {

using namespace talmir::testing;
using platform::headless::screenLines;
using platform::headless::screenText;

class WindowTest : public HeadlessUi {};

// Something on every cell, so that a restore that misses a cell shows.
void paintBackground() {
  for (int row = 0; row < 25; ++row)
    platform::writeCharStrAtt(row, 0, std::string(80, static_cast<char>('a' + row % 26)),
                              static_cast<uint8_t>(row % 7 + 1));
}

Window windowAt(int left, int top, int right, int bottom, uint32_t style = BOX_SINGLE) {
  Window w;
  w.left = static_cast<uint16_t>(left);
  w.top = static_cast<uint16_t>(top);
  w.right = static_cast<uint16_t>(right);
  w.bottom = static_cast<uint16_t>(bottom);
  w.fillAttr = 0x1E;
  w.frameAttr = 0x1F;
  w.frameStyle = style;
  return w;
}

TEST_F(WindowTest, SingleAndDoubleFramesOnTheOuterCells) {
  drawBox(0, 0, 9, 3, 0x1F, BOX_SINGLE);
  EXPECT_EQ(bytesAt(0, 0, 10), "\xDA" + std::string(8, '\xC4') + "\xBF");
  EXPECT_EQ(bytesAt(3, 0, 10), "\xC0" + std::string(8, '\xC4') + "\xD9");
  for (int row : {1, 2}) {
    EXPECT_EQ(charAt(row, 0), 0xB3);
    EXPECT_EQ(charAt(row, 9), 0xB3);
    EXPECT_EQ(charAt(row, 1), ' ');
  }
  EXPECT_EQ(attrAt(3, 9), 0x1F);
  drawBox(20, 5, 23, 7, 0x1F, BOX_DOUBLE);
  EXPECT_EQ(bytesAt(5, 20, 4), "\xC9\xCD\xCD\xBB");
  EXPECT_EQ(bytesAt(6, 20, 4), "\xBA  \xBA");
  EXPECT_EQ(bytesAt(7, 20, 4), "\xC8\xCD\xCD\xBC");
}

TEST_F(WindowTest, FillAreaLeavesItsRightEdgeButDrawLineDoesNot) {
  paintBackground();
  fillArea(1, 1, 5, 1, 0x30);
  EXPECT_EQ(bytesAt(1, 0, 7), "b    bb");
  EXPECT_EQ(attrAt(1, 4), 0x30);
  EXPECT_EQ(attrAt(1, 5), 2);
  drawLine(1, 3, 5, 3, 0x30, ' ');
  EXPECT_EQ(bytesAt(3, 0, 7), "d     d");
  drawLine(7, 2, 7, 4, 0x40, '\xB3');
  for (int row : {2, 3, 4}) EXPECT_EQ(charAt(row, 7), 0xB3);
  EXPECT_EQ(charAt(5, 7), 'f');
}

TEST_F(WindowTest, ClosingWindowsInReverseOrderGivesTheScreenBack) {
  paintBackground();
  const std::vector<std::string> before = screenLines();
  Window outer = windowAt(5, 3, 40, 15);
  Window inner = windowAt(20, 10, 60, 20, BOX_DOUBLE);
  ASSERT_TRUE(openWindow(outer));
  EXPECT_TRUE(isOpen(outer));
  EXPECT_EQ(charAt(3, 5), 0xDA);
  EXPECT_EQ(attrAt(8, 20), 0x1E);
  writeInWindow(outer, 2, 2, "inside", 0);
  EXPECT_EQ(screenText(5, 7, 6), "inside");
  EXPECT_EQ(attrAt(5, 7), 0x1E);
  ASSERT_TRUE(openWindow(inner));
  EXPECT_EQ(charAt(20, 60), 0xBC);
  closeWindow(inner);
  EXPECT_FALSE(isOpen(inner));
  EXPECT_EQ(screenText(5, 7, 6), "inside");
  closeWindow(outer);
  EXPECT_EQ(screenLines(), before);
  closeWindow(outer);  // closed already: nothing happens
  EXPECT_EQ(screenLines(), before);
}

TEST_F(WindowTest, WindowWithoutFrameKeepsItsRightColumn) {
  paintBackground();
  Window w = windowAt(2, 2, 6, 4, BOX_NONE);
  openWindow(w);
  EXPECT_EQ(bytesAt(3, 2, 5), "    d");
  EXPECT_EQ(charAt(2, 2), ' ');
  closeWindow(w);
  EXPECT_EQ(bytesAt(3, 2, 5), "ddddd");
}

TEST_F(WindowTest, CentringKeepsTheSize) {
  struct Case {
    int width, height, cols, rows, left, top;
  };
  const Case cases[] = {
      {20, 5, 80, 25, 30, 10},
      {20, 5, 81, 25, 30, 10},
      {75, 23, 80, 25, 2, 1},
      {79, 24, 80, 25, 0, 0},
  };
  for (const Case& c : cases) {
    Window w = windowAt(3, 4, 3 + c.width, 4 + c.height);
    centreWindowIn(w, c.cols, c.rows);
    EXPECT_EQ(w.left, c.left) << c.width << " in " << c.cols;
    EXPECT_EQ(w.top, c.top) << c.height << " in " << c.rows;
    EXPECT_EQ(w.right - w.left, c.width);
    EXPECT_EQ(w.bottom - w.top, c.height);
  }
}

TEST_F(WindowTest, TitlesAndCentredTexts) {
  Window w = windowAt(10, 5, 30, 9);
  openWindow(w);
  writeTitle(w, "Title", true);  // 10 + (20 - 5) / 2
  EXPECT_EQ(screenText(5, 17, 5), "Title");
  EXPECT_EQ(attrAt(5, 17), 0x1F);
  writeTitle(w, "Left", false);
  EXPECT_EQ(screenText(5, 12, 4), "Left");
  writeCentred(w, 2, "abcd", 0x4F);  // dx = (20 - 4) / 2 + 1
  EXPECT_EQ(screenText(7, 19, 4), "abcd");
  EXPECT_EQ(attrAt(7, 19), 0x4F);
  closeWindow(w);
}

TEST_F(WindowTest, StatusLineIsCutAndBlankFilled) {
  showStatus(std::string(200, 'x'));
  EXPECT_EQ(bytesAt(24, 0, 80), std::string(79, 'x') + ' ');
  EXPECT_EQ(attrAt(24, 79), mainColour(16));
  showStatus("0123456789");
  EXPECT_EQ(bytesAt(24, 0, 80), "0123456789" + std::string(70, ' '));
  EXPECT_EQ(attrAt(24, 50), mainColour(16));
}

TEST_F(WindowTest, ClockOnlyOnAWideStatusLine) {
  static int drawn = 0;
  drawn = 0;
  screen.drawClock = [](uint8_t) { ++drawn; };
  showStatus("text");
  EXPECT_EQ(drawn, 0);
  screen.cols = 102;
  showStatus("text");
  screen.drawClock = nullptr;
  screen.cols = 80;
  EXPECT_EQ(drawn, 1);
}

TEST_F(WindowTest, OverviewPanelScrollsUpAndKeepsTheLastFourLines) {
  paintBackground();
  for (const char* line : {"one", "two", "three", "four", "five"}) addOverviewLine(line, 0);
  EXPECT_EQ(screenText(2, 1, 5), "two  ");
  EXPECT_EQ(screenText(5, 1, 5), "five ");
  EXPECT_EQ(attrAt(5, 1), mainColour(1));
  EXPECT_EQ(attrAt(5, 49), mainColour(1));
  EXPECT_EQ(charAt(5, 0), 'f');  // the frame column and the statistics box stay
  EXPECT_EQ(charAt(5, 50), 'f');
  EXPECT_EQ(charAt(1, 1), 'b');
  addOverviewLine(std::string(60, 'y'), 0x0E);
  EXPECT_EQ(bytesAt(5, 1, 49), std::string(48, 'y') + ' ');
  EXPECT_EQ(attrAt(5, 3), 0x0E);
}

// While the main screen is hidden (blanked) the panel only keeps its lines;
// they are drawn again, in their colours, when the screen shows again.
TEST_F(WindowTest, OverviewPanelKeepsItsLinesWhileHidden) {
  paintBackground();
  addOverviewLine("one", 0);
  setMainScreenHidden(true);
  addOverviewLine("two", 0x0E);
  showStatus("status");
  setMainScreenHidden(false);
  EXPECT_EQ(screenText(5, 1, 4), "one ");
  EXPECT_EQ(screenText(24, 0, 6), "yyyyyy");  // the status line waited too
  redrawOverviewPanel();
  EXPECT_EQ(screenText(2, 1, 4), "    ");
  EXPECT_EQ(attrAt(2, 1), mainColour(1));
  EXPECT_EQ(screenText(4, 1, 4), "one ");
  EXPECT_EQ(screenText(5, 1, 4), "two ");
  EXPECT_EQ(attrAt(5, 49), 0x0E);
  EXPECT_EQ(charAt(5, 50), 'f');  // the statistics box stays
}

class ScreenStartTest : public ::testing::Test {
 protected:
  void start(bool acceptMode, bool autoMode, int modeRows, int modeCols) {
    std::string error;
    platform::ConsoleOptions options;
    options.backend = platform::ConsoleBackend::Headless;
    options.acceptScreenMode = acceptMode;
    ASSERT_TRUE(platform::initConsole(options, error)) << error;
    platform::writeCharStrAtt(3, 3, "left over", 0x4F);
    core::appState.autoMode = autoMode;
    config::settings.screenModeRows = modeRows;
    config::settings.screenModeCols = modeCols;
    initScreen();
  }
  void TearDown() override {
    core::appState.autoMode = false;
    config::settings.screenModeRows = config::settings.screenModeCols = 0;
    platform::restoreScreen();
  }
};

TEST_F(ScreenStartTest, RefusedModeKeepsTheSizeAndStillClears) {
  start(false, true, 50, 0);
  EXPECT_EQ(screen.rows, 25);
  EXPECT_EQ(screen.cols, 80);
  EXPECT_EQ(screenText(3, 3, 9), std::string(9, ' '));
  EXPECT_TRUE(isOpen(screen.startWindow));
  closeWindow(screen.startWindow);
  EXPECT_EQ(screenText(3, 3, 9), "left over");
}

TEST_F(ScreenStartTest, GrantedModeInAutoModeOnly) {
  start(true, true, 50, 0);
  EXPECT_EQ(screen.rows, 50);
  EXPECT_EQ(screen.startRows, 25);
  EXPECT_EQ(screen.cols, 80);
  closeWindow(screen.startWindow);
  start(true, false, 50, 100);
  EXPECT_EQ(screen.rows, 25);
  EXPECT_EQ(platform::screenRows(), 25);
  EXPECT_FALSE(isOpen(screen.startWindow));
  EXPECT_EQ(screenText(3, 3, 9), "left over");
}

TEST_F(ScreenStartTest, InfoWindowCentredOnRowZero) {
  start(true, false, 0, 0);
  const Window& w = screen.infoWindow;
  EXPECT_EQ(w.left, 5);
  EXPECT_EQ(w.right, 75);
  EXPECT_EQ(w.top, 0);
  EXPECT_EQ(w.bottom, 8);
  EXPECT_EQ(w.fillAttr, mainColour(14));
  EXPECT_EQ(w.frameAttr, mainColour(15));
}

}  // namespace
}  // namespace talmir::ui
