// HCUT run by the built program in batch mode on history files the test
// writes byte by byte.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <future>

#include "e2e/batch_fixture.h"
#include "platform/file_lock.h"
#include "support/history_bytes.h"

namespace talmir::testing {
namespace {

// "dd Mon 12:00:00" and the year of the day `daysAgo` days before today.
SessionBytes daysAgo(int days, uint16_t flags = OUTGOING) {
  std::time_t when = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
  std::tm t{};
  localtime_r(&when, &t);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%d %b 12:00:00", &t);
  SessionBytes s;
  s.timeStamp = stamp;
  s.year = static_cast<uint16_t>(t.tm_year + 1900);
  s.flags = flags;
  s.node = static_cast<uint16_t>(days);
  return s;
}

class HistoryCutBatch : public BatchTest {
 protected:
  std::string history() { return root / "TALMIR.HIS"; }
};

TEST_F(HistoryCutBatch, BySessionsKeepsTheLastAndRebuildsTheCounts) {
  std::vector<SessionBytes> ten;
  std::string records;
  for (int i = 0; i < 10; ++i) {
    ten.push_back(daysAgo(i, i < 5 ? INCOMING : OUTGOING));
    records += sessionBytes(ten.back());
  }
  writeFile(history(), historyHeaderBytes(77, 0) + records);  // wrong counts
  auto r = run({"HCUT", "3"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(readFile(history()),
            historyHeaderBytes(0, 3) + sessionBytes(ten[7]) + sessionBytes(ten[8]) + sessionBytes(ten[9]));
  EXPECT_TRUE(logHas("- HCUT: 3 of 10 sessions kept in " + history()));
  EXPECT_FALSE(fileExists(root / "TALMIR.H$$"));
}

TEST_F(HistoryCutBatch, NothingToCutLeavesTheFile) {
  std::vector<SessionBytes> twenty(20, daysAgo(1));
  std::string bytes = historyFileBytes(twenty);
  writeFile(history(), bytes);
  auto r = run({"hcut", "30"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(readFile(history()), bytes);
  EXPECT_TRUE(logHas("- HCUT: 20 sessions in " + history() + ", nothing to cut"));
}

TEST_F(HistoryCutBatch, ByDaysKeepsTodayAndTheDaysBefore) {
  std::vector<SessionBytes> sessions = {daysAgo(40), daysAgo(3), daysAgo(2), daysAgo(1),
                                        daysAgo(0, INCOMING)};
  writeFile(history(), historyFileBytes(sessions));
  ASSERT_EQ(run({"HCUT", "2d"}).exitCode, 0);
  EXPECT_EQ(readFile(history()),
            historyHeaderBytes(1, 1) + sessionBytes(sessions[3]) + sessionBytes(sessions[4]));
  ASSERT_EQ(run({"HCUT", "1D"}).exitCode, 0);
  EXPECT_EQ(readFile(history()), historyHeaderBytes(1, 0) + sessionBytes(sessions[4]));
}

TEST_F(HistoryCutBatch, HistoryDirectoryElsewhereAndNameInOtherCase) {
  TempDir elsewhere;
  writeConfig("Historypath " + elsewhere.path + "\n");
  std::vector<SessionBytes> five(5, daysAgo(0));
  writeFile(elsewhere / "talmir.his", historyFileBytes(five));
  ASSERT_EQ(run({"HCUT", "2"}).exitCode, 0);
  EXPECT_EQ(readFile(elsewhere / "talmir.his").size(), 28u + 2 * 84u);
  EXPECT_EQ(listNames(elsewhere.path), std::vector<std::string>{"talmir.his"});
  EXPECT_FALSE(fileExists(root / "TALMIR.H$$"));
}

TEST_F(HistoryCutBatch, MissingHistoryIsFatalErrorSeven) {
  auto r = run({"HCUT", "5"});
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(stripLogTime(r.err.substr(0, r.err.size() - 1)),
            "- FATAL: File does not exist, or other filesystem problem, (rc = 7)");
  EXPECT_TRUE(logHas("- FATAL: File does not exist, or other filesystem problem, (rc = 7)"));
  EXPECT_TRUE(logHas("- End (rc = 7)"));
  EXPECT_FALSE(fileExists(history()));
}

TEST_F(HistoryCutBatch, CutWaitsForTheLockOfAnotherProcess) {
  std::vector<SessionBytes> four(4, daysAgo(0));
  writeFile(history(), historyFileBytes(four));
  platform::FileHandle held;  // as a running TALMIR holds it while it appends
  ASSERT_EQ(platform::openLocked(held, history(), false, false, platform::LockKind::SHARED, 0),
            platform::LockedOpen::OPENED);
  auto cut = std::async(std::launch::async, [&] { return run({"HCUT", "1"}); });
  EXPECT_EQ(cut.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  EXPECT_EQ(readFile(history()).size(), 28u + 4 * 84u);
  platform::closeFile(held);
  EXPECT_EQ(cut.get().exitCode, 0);
  EXPECT_EQ(readFile(history()).size(), 28u + 84u);
}

}  // namespace
}  // namespace talmir::testing
