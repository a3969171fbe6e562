// The main screen as a whole on the headless console: laid out anew when the
// terminal changes its size, the too-small line, blanking with a locked
// keyboard, marks and the bar across rescans, the operator's failed commands.
#include "app/main_screen.h"

#include <gtest/gtest.h>

#include "config/settings.h"
#include "main_loop_fixture.h"
#include "outbound/node_entry.h"
#include "scheduler/scheduler_thread.h"
#include "ui/colours.h"
#include "ui/input_thread.h"
#include "views/outbound_window.h"

using namespace talmir;
using namespace talmir::testing::keys;
namespace tt = talmir::testing;
namespace headless = platform::headless;

namespace {

struct MainScreenTest : tt::MainLoopFixture {
  // Nodes 2:450/1 .. /n, listed in address order.
  void nodes(int n) {
    config::settings.sortOutbound = true;
    for (int i = 1; i <= n; ++i) {
      char name[24];
      std::snprintf(name, sizeof name, "01c2%04x.out", i);
      tt::writeFile(out + name, tt::packet());
    }
  }
  std::string row(int r) { return headless::screenLine(r); }
  static std::string hex4(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", n);
    return text;
  }
  // The row the bar is on, and the address it shows.
  int barRow() { return views::outboundView.layout.listTop + app::mainLoop.cursor.offset; }
  bool barOn(const std::string& address) {
    return row(barRow()).find(address + " ") != std::string::npos &&
           tt::attrAt(barRow(), 20) == ui::mainColour(6);
  }
  void resize(int rows, int cols) {
    headless::resizeScreen(static_cast<uint16_t>(rows), static_cast<uint16_t>(cols));
  }
  void blank() {
    scheduler::schedulerState.idleMillis = config::settings.screenBlankMs;
    scheduler::schedulerState.blankRequested = true;
    app::periodicWork();
  }
  bool screenBlank() {
    for (int r = 0; r < platform::screenRows(); ++r)
      if (row(r).find_first_not_of(' ') != std::string::npos && r != 5) return false;
    return true;
  }
};

}  // namespace

// Growing and shrinking the terminal lays the screen out for the new size as
// start-up does: the frame reaches the edges, the status line is the last row,
// the list fills the height, and the bar stays on its node.
TEST_F(MainScreenTest, ResizeLaysTheScreenOutAnew) {
  nodes(30);
  showScreen();
  for (int i = 0; i < 20; ++i) app::handleKey(platform::SCAN_DOWN);
  ASSERT_TRUE(barOn("2:450/21"));
  resize(50, 132);
  app::handleKey(ui::RESIZE_CODE);
  EXPECT_EQ(ui::screen.cols, 132);
  EXPECT_EQ(tt::charAt(48, 131), 0xBC);  // the frame's corner
  EXPECT_NE(row(49).find("F1:Help"), std::string::npos);
  EXPECT_EQ(views::outboundView.layout.listBottom, 46);
  EXPECT_TRUE(barOn("2:450/21"));
  EXPECT_NE(row(8 + 29 - (20 - app::mainLoop.cursor.offset)).find("2:450/30 "), std::string::npos);
  EXPECT_EQ(ui::inputHandover.cols, 132);

  resize(25, 80);
  app::handleKey(ui::RESIZE_CODE);
  EXPECT_EQ(tt::charAt(23, 79), 0xBC);
  EXPECT_NE(row(24).find("F1:Help"), std::string::npos);
  EXPECT_EQ(views::outboundView.layout.listBottom, 21);
  EXPECT_TRUE(barOn("2:450/21"));
  EXPECT_LT(app::mainLoop.cursor.offset, 13);
}

// A menu open while the terminal changes its size closes as Escape would and
// the screen is laid out for the new size at the end of that key.
TEST_F(MainScreenTest, ResizeClosesAnOpenMenu) {
  nodes(2);
  showScreen();
  auto running = startKey(platform::SCAN_F10);
  EXPECT_TRUE(screenHas("Create Poll for node"));
  resize(40, 100);
  EXPECT_EQ(running.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  running.get();
  EXPECT_FALSE(screenHas("Create Poll for node"));
  EXPECT_NE(row(39).find("F1:Help"), std::string::npos);
  EXPECT_EQ(tt::charAt(38, 99), 0xBC);
}

// Below 80 x 25 one centred line says so; keys wait, Escape still asks, and
// the screen comes back whole when the terminal grows again.
TEST_F(MainScreenTest, TooSmallTerminalShowsOneLineUntilItGrows) {
  nodes(3);
  showScreen();
  resize(10, 40);
  app::handleKey(ui::RESIZE_CODE);
  EXPECT_EQ(row(5), "Terminal 40x10 is too small, needs 80x25");
  for (int r : {0, 4, 6, 9}) EXPECT_EQ(row(r), std::string(40, ' ')) << r;
  app::handleKey(' ');
  EXPECT_EQ(app::mainLoop.markedCount, 0);  // no key acts on a list not shown
  core::writeLog("~A line meanwhile");
  EXPECT_FALSE(screenHas("A line meanwhile"));
  auto esc = startKey(platform::CH_ESCAPE);
  EXPECT_TRUE(screenHas("Terminate"));
  tt::finish(esc, {Esc});
  EXPECT_FALSE(app::mainLoop.terminate);

  resize(25, 80);
  app::handleKey(ui::RESIZE_CODE);
  EXPECT_NE(row(24).find("F1:Help"), std::string::npos);
  EXPECT_NE(row(9).find("2:450/2 "), std::string::npos);
  EXPECT_TRUE(screenHas("A line meanwhile"));  // the overview panel kept it
}

TEST(TooSmallText, FitsTheWidth) {
  EXPECT_EQ(app::tooSmallText(24, 79), "Terminal 79x24 is too small, needs 80x25");
  EXPECT_EQ(app::tooSmallText(10, 30), "Too small, needs 80x25");
  EXPECT_EQ(app::tooSmallText(5, 8), "Too smal");
}

// A rescan keeps the bar on the same node and the marks of the nodes still
// listed, though nodes came before it and a marked one left.
TEST_F(MainScreenTest, RescanKeepsTheBarAndTheMarksByAddress) {
  nodes(5);
  showScreen();
  app::handleKey(' ');  // 2:450/1
  app::handleKey(platform::SCAN_DOWN);
  app::handleKey(' ');  // 2:450/2
  for (int i = 0; i < 2; ++i) app::handleKey(platform::SCAN_DOWN);
  app::handleKey(' ');  // 2:450/4, the bar stays there
  ASSERT_EQ(app::mainLoop.markedCount, 3);
  std::remove((out + "01c20002.out").c_str());
  tt::writeFile(out + "01c20000.out", tt::packet());  // 2:450/0 comes first
  scheduler::schedulerState.rescanTimerDue = true;
  app::periodicWork();
  ASSERT_EQ(outbound::nodes.size(), 5u);
  EXPECT_TRUE(barOn("2:450/4"));
  EXPECT_EQ(app::mainLoop.markedCount, 2);
  std::vector<int> marked;
  for (const auto& n : outbound::nodes)
    if (n.marked) marked.push_back(n.node);
  EXPECT_EQ(marked, (std::vector<int>{1, 4}));
  EXPECT_EQ(headless::screenText(24, 32, 3), "002");
  EXPECT_EQ(tt::bytesAt(9, 1, 1), "\x04");  // 2:450/1 shows its mark
}

// New nodes above the bar: after the rescan the list shows from its first
// node, as many rows as fit, the bar still on its node.
TEST_F(MainScreenTest, RescanWithNodesAboveTheBarShowsTheWholeList) {
  config::settings.sortOutbound = true;
  for (int i = 10; i < 20; ++i) tt::writeFile(out + "01c2" + hex4(i) + ".out", tt::packet());
  showScreen();
  ASSERT_TRUE(barOn("2:450/10"));
  tt::writeFile(out + "01c20001.out", tt::packet());
  tt::writeFile(out + "01c20002.out", tt::packet());
  scheduler::schedulerState.rescanTimerDue = true;
  app::periodicWork();
  ASSERT_EQ(outbound::nodes.size(), 12u);
  ASSERT_GE(app::listPage(), 12);
  const int top = views::outboundView.layout.listTop;
  EXPECT_NE(row(top).find("2:450/1 "), std::string::npos) << row(top);
  EXPECT_NE(row(top + 11).find("2:450/19 "), std::string::npos) << row(top + 11);
  EXPECT_EQ(app::mainLoop.cursor.offset, 2);
  EXPECT_TRUE(barOn("2:450/10"));
}

// The wheel moves the bar three rows, as three arrow keys.
TEST_F(MainScreenTest, WheelMovesTheBarThreeRows) {
  nodes(10);
  showScreen();
  app::handleKey(ui::WHEEL_DOWN_CODE);
  app::handleKey(ui::WHEEL_DOWN_CODE);
  EXPECT_TRUE(barOn("2:450/7"));
  app::handleKey(ui::WHEEL_UP_CODE);
  EXPECT_TRUE(barOn("2:450/4"));
}

// On a blanked screen nothing but the clock is drawn. With the keyboard
// locked a key shows the unlock dialog over the blank screen; the list comes
// only after the right password, drawn as it is now.
TEST_F(MainScreenTest, BlankingWithTheKeyboardLocked) {
  config::settings.screenBlank = true;
  nodes(2);
  showScreen();
  auto lock = startKey(platform::SCAN_F10);
  tt::press({charKey('k')});
  tt::typeText("pw");
  tt::finish(lock, {Enter, Enter});
  ASSERT_TRUE(app::mainLoop.keyboardLocked);
  EXPECT_NE(row(24).find("KEYBOARD LOCKED"), std::string::npos);

  blank();
  core::writeLog("~Logged while blank");
  tt::writeFile(out + "01c20003.out", tt::packet());
  scheduler::schedulerState.rescanTimerDue = true;
  app::periodicWork();
  EXPECT_TRUE(screenBlank());
  EXPECT_EQ(headless::screenText(5, 7, 1), ":");  // the clock

  auto wrong = startKey('x');
  EXPECT_TRUE(screenHas("Keyboard unlock"));
  EXPECT_EQ(row(0), std::string(80, ' '));
  tt::typeText("no");
  tt::press({Enter, Enter});
  tt::finish(wrong, {Enter});
  EXPECT_TRUE(screenBlank());
  EXPECT_TRUE(app::mainLoop.blanked);

  auto right = startKey('x');
  tt::typeText("PW");
  tt::finish(right, {Enter, Enter});
  EXPECT_FALSE(app::mainLoop.keyboardLocked);
  EXPECT_FALSE(app::mainLoop.blanked);
  EXPECT_NE(row(10).find("2:450/3 "), std::string::npos);
  EXPECT_TRUE(screenHas("Logged while blank"));
  EXPECT_NE(row(24).find("F1:Help"), std::string::npos);
}

// A key that ends a long dialog is activity: the blanking the scheduler asked
// for meanwhile does not follow it.
TEST_F(MainScreenTest, KeyAfterALongDialogPutsBlankingOff) {
  config::settings.screenBlank = true;
  nodes(1);
  showScreen();
  scheduler::schedulerState.idleMillis = config::settings.screenBlankMs + 1;
  scheduler::schedulerState.blankRequested = true;  // asked while the dialog was open
  app::handleKey(platform::SCAN_DOWN);
  app::periodicWork();
  EXPECT_FALSE(app::mainLoop.blanked);
  EXPECT_FALSE(scheduler::schedulerState.blankRequested);
}

// A command the operator types that fails, or does not do all it was asked,
// says so in a message box; the log keeps its line.
TEST_F(MainScreenTest, FailedOperatorCommandIsShown) {
  showScreen();
  struct Case {
    const char* command;
    const char* shown;
    const char* logged;
  } cases[] = {
      {"POLL 2:450/1 X", "Bad Parameter", "- FATAL: Bad Parameter, (rc = 4)"},
      {"POLL foo 2:450/3 C", "Nodeadress incorrect or incomplete", "- POLL: bad adress, skipped: foo"},
      {"execscript /no/such/script", "This file does not exist", "- Script /no/such/script cannot be read"},
  };
  for (const auto& c : cases) {
    auto running = startKey(platform::SCAN_F10);
    tt::press({charKey('u')});
    tt::typeText(c.command);
    tt::press({Enter, Enter});
    EXPECT_TRUE(screenHas(c.shown)) << c.command;
    tt::finish(running, {Enter});
    EXPECT_FALSE(screenHas(c.shown));
    auto texts = logTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.logged), texts.end()) << c.command;
  }
  EXPECT_TRUE(tt::fileExists(out + "01c20003.clo"));  // the good address of the second
  auto fine = startKey(platform::SCAN_F10);
  tt::press({charKey('u')});
  tt::typeText("POLL 2:450/4 C");
  tt::finish(fine, {Enter, Enter});
  EXPECT_FALSE(screenHas("WARNING"));
}
