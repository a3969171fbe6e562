#include "history/history_cut.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>

#include "core/result_codes.h"
#include "support/history_bytes.h"
#include "support/test_support.h"

using namespace talmir;
using namespace talmir::testing;
using history::CUT_BY_DAYS;
using history::CUT_BY_SESSIONS;

namespace {

// Noon local time of a day.
int64_t noonOf(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t));
}

SessionBytes numbered(int i, uint16_t flags = OUTGOING) {
  SessionBytes s;
  s.node = static_cast<uint16_t>(i);
  s.flags = flags;
  return s;
}

SessionBytes onDay(const char* stamp, uint16_t year = 2024) {
  SessionBytes s;
  s.timeStamp = stamp;
  s.year = year;
  return s;
}

struct HistoryCut : ::testing::Test {
  TempDir dir;
  std::string path = dir / "TALMIR.HIS";
  const int64_t march5 = noonOf(2024, 3, 5);

  history::CutResult cut(history::HistoryCutMode mode, unsigned amount) {
    return history::cutHistoryFile(path, mode, amount, march5);
  }
};

}  // namespace

TEST_F(HistoryCut, BySessionsKeepsTheLastOnesWithTheirBytes) {
  std::vector<SessionBytes> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(numbered(i, i % 3 == 0 ? INCOMING : OUTGOING));
  writeFile(path, historyFileBytes(ten));
  history::CutResult result = cut(CUT_BY_SESSIONS, 3);
  EXPECT_EQ(result.code, core::RC_OK);
  EXPECT_TRUE(result.cut);
  EXPECT_EQ(result.kept, 3u);
  // Nodes 7, 8, 9: 9 is incoming.
  EXPECT_EQ(readFile(path),
            historyHeaderBytes(1, 2) + sessionBytes(ten[7]) + sessionBytes(ten[8]) + sessionBytes(ten[9]));
  EXPECT_EQ(listNames(dir.path), std::vector<std::string>{"TALMIR.HIS"});
}

TEST_F(HistoryCut, NothingToCutLeavesTheFileAlone) {
  std::vector<SessionBytes> twenty(20, numbered(1));
  std::string bytes = historyFileBytes(twenty);
  writeFile(path, bytes);
  history::CutResult result = cut(CUT_BY_SESSIONS, 30);
  EXPECT_EQ(result.code, core::RC_OK);
  EXPECT_FALSE(result.cut);
  EXPECT_EQ(readFile(path), bytes);
  EXPECT_EQ(listNames(dir.path), std::vector<std::string>{"TALMIR.HIS"});
  // A header that cannot be read: nothing changes either.
  writeFile(path, "HREV");
  EXPECT_FALSE(cut(CUT_BY_DAYS, 1).cut);
  EXPECT_EQ(readFile(path), "HREV");
}

TEST_F(HistoryCut, ByDaysKeepsTheDaysAfterTheCutOff) {
  std::vector<SessionBytes> sessions = {
      onDay("04 Mar 23:59:59"),       onDay("05 Mar 00:00:01"),
      onDay("05 mar 10:00:00"),       onDay("03 Mar 10:00:00"),
      onDay("05 Mar 10:00:00", 2023), onDay("01 Xyz 10:00:00"),  // no month: 13, kept all year
      onDay("06 Feb 10:00:00"),
  };
  writeFile(path, historyFileBytes(sessions));
  history::CutResult result = cut(CUT_BY_DAYS, 1);
  EXPECT_EQ(result.kept, 3u);
  EXPECT_EQ(readFile(path).substr(28),
            sessionBytes(sessions[1]) + sessionBytes(sessions[2]) + sessionBytes(sessions[5]));

  writeFile(path, historyFileBytes(sessions));
  EXPECT_EQ(cut(CUT_BY_DAYS, 2).kept, 4u);            // today and yesterday
  EXPECT_EQ(cut(CUT_BY_DAYS, 4000000000u).kept, 4u);  // further back than any date: all kept
}

TEST_F(HistoryCut, CountsAreRebuiltFromTheRecordsActuallyThere) {
  std::vector<SessionBytes> sessions = {numbered(1, INCOMING), numbered(2, OUTGOING), numbered(3, INCOMING),
                                        numbered(4, OUTGOING)};
  std::string records;
  for (const auto& s : sessions) records += sessionBytes(s);
  // Wrong counts that claim far more records, and a torn tail.
  std::string header = historyHeaderBytes(1000, 7);
  header.replace(16, 4, std::string("\x01\x02\x03\x04", 4));  // the revision text is carried over as it is
  writeFile(path, header + records + "torn");
  history::CutResult result = cut(CUT_BY_SESSIONS, 3);
  EXPECT_EQ(result.records, 4u);
  EXPECT_EQ(result.kept, 3u);
  std::string file = readFile(path);
  ASSERT_EQ(file.size(), 28u + 3 * 84u);
  EXPECT_EQ(file.substr(0, 20), header.substr(0, 20));
  EXPECT_EQ(read32(file, 20), 1u);
  EXPECT_EQ(read32(file, 24), 2u);
}

TEST_F(HistoryCut, MissingOrLockedFileIsAFileProblem) {
  EXPECT_EQ(cut(CUT_BY_SESSIONS, 1).code, core::RC_FILE_PROBLEM);
  EXPECT_EQ(history::cutHistoryFile(dir / "nodir/TALMIR.HIS", CUT_BY_SESSIONS, 1, march5).code,
            core::RC_FILE_PROBLEM);
}

TEST_F(HistoryCut, SymlinkedHistoryIsRewrittenWhereItReallyLies) {
  TempDir other;
  std::vector<SessionBytes> five(5, numbered(1));
  writeFile(other / "real.his", historyFileBytes(five));
  ASSERT_EQ(::symlink((other / "real.his").c_str(), path.c_str()), 0);
  EXPECT_TRUE(cut(CUT_BY_SESSIONS, 2).cut);
  EXPECT_EQ(readFile(other / "real.his").size(), 28u + 2 * 84u);
  char target[512] = {};
  EXPECT_GT(::readlink(path.c_str(), target, sizeof target - 1), 0);  // still the link
  EXPECT_EQ(listNames(other.path), std::vector<std::string>{"real.his"});
}
