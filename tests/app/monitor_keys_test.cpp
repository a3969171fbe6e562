// The monitor on the main screen: Ctrl-A's activity window, the pipe view's
// rows around it, Switch pipe, and the refresh in the periodic work.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/menu_rows.h"
#include "config/settings.h"
#include "core/app_state.h"
#include "monitor/line_entry.h"
#include "monitor/monitor_fixture.h"
#include "monitor/monitor_hooks.h"
#include "monitor/pipe_line.h"
#include "monitor_screens/activity_window.h"
#include "monitor_screens/pipe_view.h"
#include "outbound/scanner.h"
#include "support/outbound_setup.h"
#include "support/test_support.h"
#include "ui/colours.h"
#include "ui/headless_ui.h"
#include "views/outbound_window.h"

using namespace talmir;
using namespace talmir::testing::keys;
namespace tt = talmir::testing;
namespace headless = platform::headless;

namespace {

struct MonitorKeysTest : tt::HeadlessUi {
  tt::TempDir tmp;

  void SetUp() override {
    core::appState.autoMode = true;
    core::appState.batchMode = false;
    tt::HeadlessUi::SetUp();
    tt::useTemporaryOutbound(tmp.path);
    config::settings.snoop = true;
    config::settings.historyOn = true;
    app::mainLoop = app::MainLoopState{};
    monitor::initLines({{"/nonexistent/1", "", "Line one", 1}, {"/nonexistent/2", "", "Line two", 2}});
    app::menuRows.lines = {"&All Lines", "Line one", "Line two"};
    monitor::setShownLine(0);
    outbound::scanOutbound();
    views::initOutboundLayout();
    views::drawOutboundFrame();
    views::redrawOutboundWindow(0, 0, 0);
    monitor::clearPipeView();
  }
  void TearDown() override {
    monitor::closeActivityWindow();
    monitor::lines.clear();
    monitor::monitorHooks = {};
    app::menuRows = {};
    tt::forgetTemporaryOutbound();
    core::appState.autoMode = false;
    tt::HeadlessUi::TearDown();
  }
  std::string text(int row, int col, int count) { return headless::screenText(row, col, count); }
  bool screenHas(const std::string& wanted) {
    for (const auto& line : headless::screenLines())
      if (line.find(wanted) != std::string::npos) return true;
    return false;
  }
};

}  // namespace

TEST_F(MonitorKeysTest, CtrlAOpensTheActivityWindowAndThePipeViewMakesRoom) {
  auto& layout = views::outboundView.layout;
  ASSERT_EQ(layout.pipeBottom, 22);
  app::handleKey(0x01);
  ASSERT_TRUE(monitor::activityWindowOpen());
  EXPECT_EQ(text(16, 1, 7), "───LINE");
  EXPECT_EQ(text(17, 1, 30), "Line one      Waiting for call");
  EXPECT_EQ(layout.pipeBottom, 15);
  EXPECT_EQ(monitor::pipeArea().bottom, 15);
  for (int i = 0; i < 10; ++i) app::handleKey('+');  // the list grows up to the window only
  EXPECT_EQ(layout.listBottom, 14);

  monitor::handlePipeLine(tt::statusLine("Connected at 33600"), 1);
  app::periodicWork();
  EXPECT_EQ(text(20, 15, 5), "OUT 0");
  EXPECT_EQ(text(21, 15, 5), "Sent:");

  app::handleKey(0x01);
  EXPECT_FALSE(monitor::activityWindowOpen());
  EXPECT_EQ(layout.pipeBottom, 22);
  EXPECT_EQ(monitor::pipeArea().bottom, 22);
  EXPECT_EQ(text(17, 1, 30), std::string(30, ' '));
  EXPECT_EQ(tt::attrAt(17, 1), ui::mainColour(8));
}

TEST_F(MonitorKeysTest, WithoutMailerLinesCtrlADoesNothing) {
  monitor::lines.clear();
  app::handleKey(0x01);
  EXPECT_FALSE(monitor::activityWindowOpen());
  EXPECT_EQ(views::outboundView.layout.pipeBottom, 22);
}

TEST_F(MonitorKeysTest, SwitchPipeShowsTheChosenLineFromAClearedView) {
  monitor::handlePipeLine("first line's output\n", 0);
  EXPECT_EQ(text(15, 1, 19), "first line's output");
  auto running = tt::startUi([] { app::handleKey(0x44); });
  tt::press({charKey('w')});
  EXPECT_TRUE(screenHas("LINES:"));
  tt::finish(running, {Down, Down, Enter});
  EXPECT_EQ(monitor::shownLine(), 1u);
  EXPECT_EQ(text(15, 1, 19), std::string(19, ' '));
  EXPECT_EQ(text(views::outboundView.layout.listBottom, 4, 19), "Pipe View: Line two");
  monitor::handlePipeLine("first line again\n", 0);
  monitor::handlePipeLine("second line's output\n", 1);
  EXPECT_EQ(text(15, 1, 20), "second line's output");
}

TEST_F(MonitorKeysTest, NoPipeLineLandsOnAMenuOpenedByAKey) {
  auto running = tt::startUi([] { app::handleKey(0x44); });
  monitor::handlePipeLine("under the menu\n", 0);
  EXPECT_FALSE(screenHas("under the menu"));
  tt::finish(running, {Esc});
}
