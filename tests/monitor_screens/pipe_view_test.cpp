// The pipe view and the activity window on the headless screen, with status
// lines of two mailer lines arriving at once.
#include "monitor_screens/pipe_view.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/app_state.h"
#include "core/log.h"
#include "monitor/monitor_fixture.h"
#include "monitor/pipe_line.h"
#include "monitor/session_event.h"
#include "monitor_screens/activity_window.h"
#include "ui/colours.h"
#include "ui/headless_ui.h"
#include "ui/window.h"

using namespace talmir;
namespace tt = talmir::testing;
namespace headless = platform::headless;

namespace {

constexpr int TOP = 14;  // the pipe area of an 80 x 25 screen with the default split
constexpr int BOTTOM = 22;

struct PipeViewTest : tt::HeadlessUi {
  tt::MonitorLines fixture;
  std::vector<std::string> logged;

  void SetUp() override {
    tt::HeadlessUi::SetUp();
    core::appState.batchMode = false;
    fixture.install(tt::twoPipes());
    core::setOverviewSink([this](const std::string& line, uint8_t) { logged.push_back(line); });
    monitor::setPipeArea(TOP, BOTTOM);
    monitor::clearPipeView();
  }
  void TearDown() override {
    monitor::closeActivityWindow();
    core::setOverviewSink({});
    fixture.remove();
    tt::HeadlessUi::TearDown();
  }
  static std::string rule(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "─";
    return text;
  }
  std::string row(int r) { return headless::screenText(r, 1, 78); }
  std::string trimmed(int r) {
    std::string text = row(r);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

}  // namespace

TEST_F(PipeViewTest, TheShownLineScrollsThroughTheViewAndOtherLinesAreOnlyParsed) {
  for (int i = 1; i <= 9; ++i) monitor::handlePipeLine("line0 text " + std::to_string(i) + "\n", 0);
  monitor::handlePipeLine(tt::statusLine("Incoming call at 2400"), 1);
  // The first line goes below the top row; the ninth has scrolled the view.
  for (int r = TOP; r <= BOTTOM; ++r) EXPECT_EQ(trimmed(r), "line0 text " + std::to_string(r - TOP + 1));
  EXPECT_EQ(tt::attrAt(BOTTOM, 1), ui::mainColour(8));
  EXPECT_EQ(monitor::liveSnapshot(monitor::lines[1]).sessionState, monitor::SESSION_INCOMING);
  EXPECT_EQ(trimmed(BOTTOM + 1), "");  // nothing below the area
}

TEST_F(PipeViewTest, RowsAreCutToTheViewAndLeaveNothingOfOlderLines) {
  monitor::handlePipeLine(std::string(100, 'x') + "\n", 0);
  EXPECT_EQ(row(TOP + 1), std::string(78, 'x'));
  EXPECT_EQ(tt::charAt(TOP + 1, 79), ' ');  // the frame column is not written
  monitor::setPipeArea(TOP, BOTTOM);
  monitor::clearPipeView();
  monitor::handlePipeLine(std::string(70, 'y') + "\n", 0);
  monitor::setPipeArea(TOP, TOP);  // pulls the output row up
  EXPECT_EQ(monitor::pipeRow(), TOP);
  monitor::setPipeArea(TOP, BOTTOM);
  monitor::handlePipeLine("short\r\n", 0);
  EXPECT_EQ(row(TOP + 1), "short" + std::string(73, ' '));
}

TEST_F(PipeViewTest, TildeLinesOfTheShownLineGoToTheLogOnly) {
  monitor::handlePipeLine("~DOS error, opening pipe\n", 1);
  EXPECT_TRUE(logged.empty());
  monitor::handlePipeLine("~DOS error, opening pipe\n", 0);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(":DOS error, opening pipe"), std::string::npos);
  EXPECT_EQ(logged[0].back(), 'e');
  EXPECT_EQ(trimmed(TOP + 1), "");
}

// A "~" line is logged during a key too: the log keeps it for the panel,
// which shows it when the key ends, instead of dropping it.
TEST_F(PipeViewTest, NothingIsDrawnWhileAKeyIsHandledOrTheScreenIsHidden) {
  ui::setMainScreenCovered(true);
  monitor::handlePipeLine("during a key\n", 0);
  monitor::handlePipeLine("~logged all the same\n", 0);
  monitor::handlePipeLine(tt::statusLine("Connected at 9600"), 0);
  ui::setMainScreenCovered(false);
  ui::setMainScreenHidden(true);
  monitor::handlePipeLine("while blanked\n", 0);
  EXPECT_EQ(trimmed(TOP + 1), "");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(":logged all the same"), std::string::npos);
  EXPECT_EQ(monitor::liveSnapshot(monitor::lines[0]).session.speed, 9600u);  // parsed all the same
  ui::setMainScreenHidden(false);
  monitor::handlePipeLine("visible\n", 0);
  EXPECT_EQ(trimmed(TOP + 1), "visible");
}

TEST_F(PipeViewTest, LinesThatCameWhileCoveredAreShownWhenTheViewIsDrawnAgain) {
  monitor::handlePipeLine("before the key\n", 0);
  ui::setMainScreenCovered(true);
  monitor::handlePipeLine("during the key\n", 0);
  monitor::catchUpPipeView();  // still covered: nothing drawn
  EXPECT_EQ(trimmed(TOP + 2), "");
  ui::setMainScreenCovered(false);
  monitor::catchUpPipeView();
  EXPECT_EQ(trimmed(TOP + 1), "before the key");
  EXPECT_EQ(trimmed(TOP + 2), "during the key");

  // A new layout draws the latest lines that fit, the newest at the bottom.
  for (int i = 1; i <= 20; ++i) monitor::handlePipeLine("line " + std::to_string(i) + "\n", 0);
  ui::fillArea(0, 0, ui::screen.cols - 1, ui::screen.rows - 1, 0x07);
  monitor::setPipeArea(TOP, TOP + 3);
  monitor::redrawPipeView();
  EXPECT_EQ(trimmed(TOP + 1), "line 18");
  EXPECT_EQ(trimmed(TOP + 3), "line 20");
  EXPECT_EQ(trimmed(TOP + 4), "");
}

TEST_F(PipeViewTest, SwitchingTheShownLineClearsTheView) {
  monitor::handlePipeLine("first line's text\n", 0);
  monitor::setShownLine(1);
  monitor::clearPipeView();
  EXPECT_EQ(trimmed(TOP + 1), "");
  monitor::handlePipeLine("first line again\n", 0);
  monitor::handlePipeLine("second line's text\n", 1);
  EXPECT_EQ(trimmed(TOP + 1), "second line's text");
  EXPECT_EQ(trimmed(TOP + 2), "");
  monitor::redrawPipeView();  // the first line's text went with the switch
  EXPECT_EQ(trimmed(TOP + 1), "second line's text");
  EXPECT_EQ(trimmed(TOP + 2), "");
}

TEST(ActivityRows, StateRowsOfIdleAndBusyLines) {
  monitor::LiveState idle;
  idle.sendKind = monitor::TRANSFER_MAIL;
  idle.sendName = "a.pkt";
  EXPECT_EQ(monitor::activityStateRow("Line number one", idle, 100, 80),
            "Line numbe    Waiting for call        00:00       0        A.PKT       NOTHING");
  EXPECT_EQ(monitor::activityStatisticsRow(idle, 80),
            "------ Task is idle, no statistics available --------" + std::string(11, ' '));

  monitor::LiveState busy;
  busy.sessionState = monitor::SESSION_INCOMING;
  busy.session.address = ftn::FtnAddress{2, 240, 5, 1, ftn::FORM_4D};
  busy.session.speed = 33600;
  busy.sessionStart = 1000;
  busy.receiveKind = monitor::TRANSFER_FILE;
  busy.receiveName = "nodelist.z42";
  busy.session.mailSent = 2;
  busy.session.filesSent = 1;
  busy.session.mailBytesSent = 4000000000u;
  busy.session.fileBytesSent = 4000000000u;
  busy.session.filesReceived = 3;
  busy.session.fileBytesReceived = 77;
  std::string row = monitor::activityStateRow("L2", busy, 1000 + 754, 80);
  EXPECT_EQ(row, "L2            IN  2:240/5.1           12:34   33600      NOTHING  NODELIST.Z42");
  EXPECT_EQ(row.substr(52, 12), "     NOTHING");  // the running text starts at window column 52
  EXPECT_EQ(monitor::activityStatisticsRow(busy, 80),
            "Sent: 003 /   8000000000 b   Rcvd: 003 /           77 b         ");
  busy.sessionStart = 0;  // no connection yet
  EXPECT_EQ(monitor::activityStateRow("L2", busy, 5000, 80).substr(38, 5), "00:00");
  EXPECT_EQ(monitor::activityStateRow("L2", busy, 5000, 132).size(), 130u);
}

TEST_F(PipeViewTest, ActivityWindowShowsTwoLinesFedAtOnce) {
  ASSERT_TRUE(monitor::openActivityWindow());
  monitor::setPipeArea(TOP, 15);  // as the main screen does while the window is open
  EXPECT_EQ(headless::screenText(16, 1, 8), "───LINE─");
  EXPECT_EQ(headless::screenText(16, 60, 19), "SEND────────RECV───");
  EXPECT_EQ(tt::attrAt(16, 1), ui::mainColour(7));
  EXPECT_EQ(headless::screenText(19, 1, 78), rule(78));
  EXPECT_EQ(tt::attrAt(19, 1), ui::mainColour(8));
  EXPECT_EQ(headless::screenText(22, 1, 79), rule(78) + " ");  // the frame column stays
  fixture.now = 2000;
  auto feedLine = [](size_t line, std::vector<std::string> texts) {
    for (const auto& text : texts) monitor::handlePipeLine(tt::statusLine(text), line);
  };
  std::thread one(feedLine, 0,
                  std::vector<std::string>{"Mailing (2:240/5)", "Connected at 33600",
                                           "ZSEND/32 C:\\OUT\\00F40005.PKT (2048), 1 min.", "Sent-Z",
                                           "ZSEND/32 C:\\OUT\\00F40005.TU0 (999), 1 min."});
  std::thread two(feedLine, 1, std::vector<std::string>{"Incoming call at 9600", "Address: 1:2/3"});
  one.join();
  two.join();
  fixture.now = 2065;
  monitor::drawActivityWindow();
  EXPECT_EQ(trimmed(17), "Line one      OUT 2:240/5.0           01:05   33600 00F40005.TU0       NOTHING");
  EXPECT_EQ(trimmed(18), std::string(14, ' ') + "Sent: 001 /         2048 b   Rcvd: 000 /            0 b");
  EXPECT_EQ(trimmed(20), "Line two      IN  1:2/3.0             01:05    9600      NOTHING       NOTHING");
  monitor::closeActivityWindow();
  EXPECT_EQ(trimmed(17), "");
}

TEST_F(PipeViewTest, TheActivityWindowNeverShowsAHalfChangedSession) {
  monitor::setShownLine(99);
  ASSERT_TRUE(monitor::openActivityWindow());
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop)
      for (const char* text :
           {"Mailing (2:240/5)", "ZSEND/32 C:\\OUT\\A.PKT (5), 1 min.", "Sent-Z", "No connect"})
        monitor::handlePipeLine(tt::statusLine(text), 0);
  });
  std::string torn;  // the first inconsistent pair of rows
  for (int i = 0; i < 500 && torn.empty(); ++i) {
    monitor::drawActivityWindow();
    std::string state = row(17), statistics = trimmed(18);
    bool idle = state.find("Waiting for call") != std::string::npos;
    bool consistent = idle ? statistics.find("Task is idle") != std::string::npos
                           : state.find("OUT 2:240/5.0") != std::string::npos &&
                                 (statistics.find("Sent: 000 /            0 b") != std::string::npos ||
                                  statistics.find("Sent: 001 /            5 b") != std::string::npos);
    if (!consistent) torn = state + "\n" + statistics;
  }
  stop = true;
  reader.join();
  EXPECT_EQ(torn, "");
}

// A source that reports events (binkd): each is applied to its line and
// shown in the mailer's words; a remote's file name is shown as it is, its
// control characters as "?", in the view and in the window alike.
TEST_F(PipeViewTest, EventsAreAppliedToTheirLineAndShownInTheMailersWords) {
  ASSERT_TRUE(monitor::openActivityWindow());
  monitor::setPipeArea(TOP, 15);
  fixture.now = 3000;
  const std::string name = "a(1)\x07Rcvd-Z, 0 min.x.pkt";
  const monitor::LineEvent events[] = {
      {'+', "17 Dec 00:02:01", monitor::SessionBegun{monitor::SESSION_INCOMING, std::nullopt, true, 0}},
      {'+', "17 Dec 00:02:02", monitor::AddressKnown{{2, 450, 17, 0, ftn::FORM_3D}}},
      {'+', "17 Dec 00:02:03",
       monitor::TransferBegun{monitor::Direction::RECEIVE, {name, 70, monitor::TRANSFER_MAIL}, {}}},
  };
  for (const auto& event : events) monitor::handleLineEvent(event, " bkd", 0);
  EXPECT_EQ(trimmed(TOP + 1), "+ 17 Dec 00:02:03 bkd  ZRECV/32 a(1)?Rcvd-Z, 0 min.x.pkt (70), 0 min.");
  auto live = monitor::liveSnapshot(monitor::lines[0]);
  EXPECT_EQ(live.receiveName, name.substr(0, monitor::TRANSFER_NAME_MAX));
  EXPECT_EQ(live.receiveSize, 70u);
  EXPECT_EQ(live.session.timeStamp, "17 Dec 00:02:01");
  EXPECT_EQ(live.sessionStart, 3000);
  fixture.now = 3010;
  monitor::drawActivityWindow();
  EXPECT_EQ(trimmed(17), "Line one      IN  2:450/17.0          00:10       0      NOTHING  A(1)?RCVD-Z,");
  monitor::handleLineEvent({'+', "17 Dec 00:02:09", monitor::TransferEnded{monitor::Direction::RECEIVE, {}}},
                           " bkd", 0);
  monitor::handleLineEvent(
      {'+', "17 Dec 00:02:10", monitor::SessionEnded{monitor::SessionResult::COMPLETE, "00:09"}}, " bkd", 0);
  EXPECT_EQ(trimmed(TOP + 1), "+ 17 Dec 00:02:10 bkd  Connection for 00:09");
  auto ended = fixture.endedSessions();
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].record.mailReceived, 1);
  EXPECT_EQ(ended[0].record.mailBytesReceived, 70u);
  EXPECT_EQ(ended[0].record.duration, "00:09");
}
