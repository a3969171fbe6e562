// TALMIR beside two real binkd on 127.0.0.1: a poll and a file attach made
// with TALMIR lead to a session that is followed from binkd's log into the
// activity window and into the history, and BINKDLOG gives the same record
// from the log afterwards and from a log captured from these instances.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "app/binkd_wiring.h"
#include "binkd/log_follower.h"
#include "config/settings.h"
#include "core/app_state.h"
#include "core/shutdown.h"
#include "e2e/binkd_session_expect.h"
#include "history/session_log.h"
#include "monitor/line_entry.h"
#include "monitor/monitor_hooks.h"
#include "monitor_screens/activity_window.h"
#include "outbound/polls.h"
#include "support/binkd_pair.h"
#include "support/test_support.h"
#include "ui/headless_ui.h"

namespace talmir::testing {
namespace {

namespace fs = std::filesystem;

void refreshActivityWindow(const ui::Posted&) { monitor::drawActivityWindow(); }

struct BinkdLogTest : HeadlessUi {
  TempDir root;
  std::string binkd = findBinkd();
  std::string talmirDir = root / "talmir/";
  std::mutex mutex;
  std::vector<std::string> windowRows;  // line one's two rows, each time the window changed
  int windowRow = 0;                    // line one's first row on the screen

  void SetUp() override {
    HeadlessUi::SetUp();
    for (auto dir : {"a/outb", "a/inb", "b/outb", "b/inb", "talmir"}) fs::create_directories(root / dir);
  }
  void TearDown() override {
    binkd::stopLogFollower();
    monitor::closeActivityWindow();
    monitor::lines.clear();
    monitor::monitorHooks = {};
    history::sessionLogSource = {};
    core::shutdownSteps = {};
    config::settings = {};
    core::appState.outboundParent.clear();
    ftn::ownAddress = {};
    HeadlessUi::TearDown();
  }
  // TALMIR's side as the interactive program sets it up, following A's log.
  void followLogOfA() {
    auto& s = config::settings;
    s.outboundDir = root / "a/outb/";
    s.binkdLog = root / "a/binkd.log";
    s.historyPath = talmirDir + "TALMIR.HIS";
    core::appState.outboundParent = root / "a/";
    ftn::ownAddress = {2, 450, 16};
    monitor::initLines({});
    app::applyBinkdLog();
    ASSERT_EQ(monitor::lines.size(), 4u);
    ASSERT_TRUE(monitor::openActivityWindow());
    windowRow = monitor::activityWindowTop(ui::screen.rows, monitor::lines.size()) + 1;
    // Line one's rows as the window shows them, taken on the follower's
    // thread as each change happens; the window itself is drawn by the test's
    // thread, which drains the main queue as the main loop does.
    const int cols = ui::screen.cols;
    monitor::monitorHooks.lineChanged = [this, cols] {
      const monitor::LiveState state = monitor::liveSnapshot(monitor::lines[0]);
      std::string rows =
          monitor::activityStateRow(monitor::lines[0].description, state, monitor::monitorNow(), cols) + "|" +
          monitor::activityStatisticsRow(state, cols);
      {
        std::lock_guard lock(mutex);
        windowRows.push_back(std::move(rows));
      }
      ui::post(ui::Posted{refreshActivityWindow});
    };
    ASSERT_TRUE(app::startBinkdFollower());
  }
  bool windowShowed(const std::string& first, const std::string& second) {
    std::lock_guard lock(mutex);
    for (const auto& rows : windowRows)
      if (rows.find(first) != std::string::npos && rows.find(second) != std::string::npos) return true;
    return false;
  }
};

TEST_F(BinkdLogTest, APollWithAnAttachIsFollowedIntoTheActivityWindowAndTheHistory) {
  ASSERT_FALSE(binkd.empty()) << "binkd is not installed (scripts/install-deps.sh installs it)";
  const auto [aPort, bPort] = twoFreePorts();
  ASSERT_FALSE(aPort.empty() || bPort.empty());
  writeFile(root / "a.cfg",
            binkdConfig(root / "a", "2:450/16", "node 2:450/17@fidonet 127.0.0.1:" + bPort + " secret\n",
                        "listen 127.0.0.1:" + aPort + "\n", 2));
  writeFile(root / "b.cfg", binkdConfig(root / "b", "2:450/17", "node 2:450/16@fidonet - secret\n",
                                        "listen 127.0.0.1:" + bPort + "\n", 2));
  writeFile(root / "b/outb/01c20010.hut", std::string(HELD_PACKET_BYTES, 'p'));  // on hold for A
  writeFile(talmirDir + "TALMIR.CFG", "outbound " + root / "a/outb/" + "\nadress 2:450/16\nlogfile " +
                                          talmirDir + "talmir.log\nBinkleyMode\n");
  Program answering, calling;
  answering.start({binkd, "-s", root / "b.cfg"}, root / "b/console.log");
  ASSERT_TRUE(
      waitUntil([&] { return readFile(root / "b/console.log").find("listen on") != std::string::npos; }, 15))
      << readFile(root / "b/console.log");
  followLogOfA();

  // The poll from the command line, the attach as the send dialog writes it.
  auto poll = runTalmir({"POLL", "2:450/17", "c"}, talmirDir);
  ASSERT_EQ(poll.exitCode, 0) << poll.out;
  writeFile(root / "attach.txt", ATTACHED_TEXT);
  ASSERT_EQ(outbound::attachFiles({2, 450, 17, 0, ftn::FORM_3D}, 'C', {"^" + root / "attach.txt"}), 1);
  calling.start({binkd, "-C", root / "a.cfg"}, root / "a/console.log");

  const std::string history = talmirDir + "TALMIR.HIS";
  EXPECT_TRUE(waitUntil(
      [&] {
        ui::drainPosted();
        return readFile(history).size() >= 28u + 84u;
      },
      30))
      << readFile(root / "a/binkd.log");
  calling.stop();
  answering.stop();
  binkd::stopLogFollower();
  ui::drainPosted();
  EXPECT_NE(platform::headless::screenText(windowRow, 1, 78).find("binkd 1       Waiting for call"),
            std::string::npos);
  EXPECT_FALSE(fileExists(root / "attach.txt"));  // sent, and "^" removed it
  expectPollWithAttachRecorded(readFile(history));
  // The window showed the call while it ran, and what went each way.
  EXPECT_TRUE(windowShowed("binkd 1       OUT 2:450/17.0", "Sent: 001 /           19 b"));
  EXPECT_TRUE(windowShowed("binkd 1       OUT 2:450/17.0", "Rcvd: 001 /          120 b"));
  EXPECT_TRUE(windowShowed("binkd 1       Waiting for call", "Task is idle"));

  // The batch command on the same log, into a history of its own.
  std::string batchDir = root / "batch/";
  writeFile(batchDir + "TALMIR.CFG",
            "outbound " + root / "a/outb/" + "\nadress 2:450/16\nBinkdLog " + root / "a/binkd.log" + "\n");
  auto imported = runTalmir({"BINKDLOG"}, batchDir);
  ASSERT_EQ(imported.exitCode, 0) << imported.out;
  EXPECT_EQ(readFile(batchDir + "TALMIR.HIS"), readFile(history));
}

TEST(BinkdLogBatch, ALogCapturedFromTheseInstancesGivesTheSameRecord) {
  TempDir dir;
  fs::copy_file(std::string(TALMIR_SOURCE_DIR) + "/tests/fixtures/binkd/poll-with-attach.log",
                dir / "binkd.log");
  writeFile(dir / "TALMIR.CFG",
            "adress 2:450/16\nlogfile " + dir / "talmir.log\nBinkdLog " + dir / "binkd.log\n");
  auto first = runTalmir({"binkdlog"}, dir.path);
  ASSERT_EQ(first.exitCode, 0) << first.out;
  expectPollWithAttachRecorded(readFile(dir / "TALMIR.HIS"));
  auto again = runTalmir({"BINKDLOG"}, dir.path);
  ASSERT_EQ(again.exitCode, 0);
  expectPollWithAttachRecorded(readFile(dir / "TALMIR.HIS"));
  auto log = readLines(dir / "talmir.log");
  std::vector<std::string> counts;
  for (const auto& line : log)
    if (line.find("BINKDLOG:") != std::string::npos) counts.push_back(stripLogTime(line));
  EXPECT_EQ(counts, (std::vector<std::string>{"- BINKDLOG: 1 sessions recorded from " + dir / "binkd.log",
                                              "- BINKDLOG: 0 sessions recorded from " + dir / "binkd.log"}));
}

TEST(BinkdLogBatch, WithoutALogOrItsSettingTheCommandFailsWithItsCode) {
  TempDir dir;
  writeFile(dir / "TALMIR.CFG", "adress 2:450/16\nlogfile " + dir / "talmir.log\n");
  EXPECT_EQ(runTalmir({"BINKDLOG"}, dir.path).exitCode, 10);
  writeFile(dir / "TALMIR.CFG", "adress 2:450/16\nBinkdLog " + dir / "missing.log\n");
  EXPECT_EQ(runTalmir({"BINKDLOG"}, dir.path).exitCode, 7);
  EXPECT_FALSE(fileExists(dir / "TALMIR.BLP"));
}

}  // namespace
}  // namespace talmir::testing
