#include "core/log.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/app_state.h"
#include "core/result_codes.h"
#include "core/run_outcome.h"
#include "support/test_support.h"

using namespace talmir;
using talmir::testing::TempDir;
namespace tt = talmir::testing;

TEST(LogLine, ExactFormat) {
  EXPECT_EQ(core::formatLogLine("-End (rc = 0)", 5, 3, 14, 3, 22),
            "- 05 Mar 14:03:22 TALMIR  End (rc = 0)\n");
  EXPECT_EQ(core::formatLogLine("+Poll", 31, 12, 0, 0, 9), "+ 31 Dec 00:00:09 TALMIR  Poll\n");
}

TEST(LogLine, ControlCharactersAreEscaped) {
  // A line break in a logged parameter would forge a line of its own.
  EXPECT_EQ(core::formatLogLine(std::string_view("-POLL: x\n+ 01 Jan 00:00:00 TALMIR  forged\r\t\x7f\0y", 46),
                                5, 3, 14, 3, 22),
            "- 05 Mar 14:03:22 TALMIR  POLL: x\\x0a+ 01 Jan 00:00:00 TALMIR  forged\\x0d\\x09\\x7f\\x00y\n");
  EXPECT_EQ(core::escapeControlCharacters("caf\xc3\xa9 /path"), "caf\xc3\xa9 /path");  // other bytes stay
}

TEST(ResultCodes, OneTableWithACodeForBusyNodesSkipped) {
  const auto& table = core::resultCodeTable();
  for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].code, table[i].code);
  EXPECT_EQ(table.size(), 18u);  // 0 to 17
  EXPECT_STREQ(core::resultMessage(core::RC_BUSY_SKIPPED), "Done, but busy nodes were skipped");
  EXPECT_STREQ(core::resultMessage(8), "Node is busy.");
  EXPECT_STREQ(core::resultMessage(18), "");
}

TEST(RunOutcome, ExitCodeIsZeroOnlyWhenAllWasDone) {
  core::resetRunOutcome();
  EXPECT_EQ(core::runExitCode(), 0);
  core::noteBusySkipped();
  EXPECT_EQ(core::runExitCode(), core::RC_BUSY_SKIPPED);
  core::noteFailure(core::RC_BAD_ADDRESS);
  core::noteFailure(core::RC_FILE_PROBLEM);  // the first failure is the one told
  EXPECT_EQ(core::runExitCode(), core::RC_BAD_ADDRESS);
  core::resetRunOutcome();
}

struct LogFixture : ::testing::Test {
  TempDir dir;
  std::vector<std::string> panel;
  void SetUp() override {
    core::logSettings.file = dir / "t.log";
    core::appState.batchMode = false;
    core::setOverviewSink([this](const std::string& line, uint8_t) { panel.push_back(line); });
  }
  void TearDown() override {
    core::setOverviewSink(nullptr);
    core::logSettings = {};
  }
};

TEST_F(LogFixture, KindsChooseFileAndPanel) {
  core::writeLog("~Forced rescan (timer)");
  core::writeLog("+Poll created");
  core::writeLog("-Quiet");
  auto lines = tt::readLines(dir / "t.log");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(tt::stripLogTime(lines[0]), "+ Poll created");
  EXPECT_EQ(tt::stripLogTime(lines[1]), "- Quiet");
  ASSERT_EQ(panel.size(), 2u);
  EXPECT_EQ(panel[0].substr(15), ":Forced rescan (timer)");
  EXPECT_EQ(panel[0].substr(2, 1), " ");  // "DD Mon HH:MM:SS"
}

// The log knows nothing of the screen: every panel line of an interactive
// run goes to the sink, whatever the screen is doing (a key's menus may be
// open); the screen keeps what it cannot show yet.
TEST_F(LogFixture, PanelLeftAloneInBatchModeOnly) {
  core::appState.batchMode = true;
  core::writeLog("+In batch");
  core::appState.batchMode = false;
  EXPECT_TRUE(panel.empty());
  core::writeLog("+During key");
  ASSERT_EQ(panel.size(), 1u);
  EXPECT_EQ(panel[0].substr(15), ":During key");
  EXPECT_EQ(tt::readLines(dir / "t.log").size(), 2u);
}

TEST_F(LogFixture, LinesOfManyThreadsStayWhole) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([t] {
      for (int i = 0; i < 200; ++i)
        core::writeLog("-writer " + std::to_string(t) + " " + std::string(100, 'a' + t));
    });
  for (auto& w : writers) w.join();
  auto lines = tt::readLines(dir / "t.log");
  ASSERT_EQ(lines.size(), 800u);
  for (const auto& line : lines) {
    std::string text = tt::stripLogTime(line);
    ASSERT_EQ(text.size(), std::string("- writer 0 ").size() + 100) << line;
    EXPECT_EQ(text.back(), 'a' + (text[9] - '0'));
  }
}

TEST_F(LogFixture, UnwritableLogIsDroppedSilently) {
  core::logSettings.file = dir / "missing/dir/t.log";
  core::writeLog("-Lost");
  EXPECT_FALSE(tt::fileExists(dir / "missing"));
}
