// The session list on the headless screen with scripted keys: filters, the
// row menu, marks, the statistics windows and the session-log excerpt.
#include "history_screens/history_list.h"

#include <gtest/gtest.h>

#include "config/cost_table.h"
#include "config/settings.h"
#include "platform/files.h"
#include "support/history_bytes.h"
#include "support/test_support.h"
#include "ui/headless_ui.h"

using namespace talmir;
using namespace talmir::testing;
using namespace talmir::testing::keys;
namespace headless = platform::headless;

namespace {

const platform::Key Home = platform::extendedKey(platform::SCAN_HOME);

bool screenShows(const std::string& text) {
  for (const std::string& line : headless::screenLines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// The same for a text a box may have broken into rows: blanks, frames and
// the list's scroll bar beside them aside.
bool boxShows(std::string text) {
  std::string shown;
  for (const std::string& line : headless::screenLines()) shown += line;
  for (std::string* s : {&shown, &text})
    std::erase_if(*s, [](char c) { return c == ' ' || static_cast<unsigned char>(c) >= 0x80; });
  return shown.find(text) != std::string::npos;
}

int countOnScreen(const std::string& text) {
  int n = 0;
  for (const std::string& line : headless::screenLines()) n += line.find(text) != std::string::npos;
  return n;
}

SessionBytes session(uint16_t node, uint16_t flags, const char* stamp = "05 Mar 14:03:22",
                     const char* duration = "01:00") {
  SessionBytes s;
  s.node = node;
  s.flags = flags;
  s.timeStamp = stamp;
  s.duration = duration;
  return s;
}

struct HistoryList : HeadlessUi {
  TempDir dir;

  void SetUp() override {
    HeadlessUi::SetUp();
    config::settings.historyPath = dir / "TALMIR.HIS";
  }
  void TearDown() override {
    config::settings = {};
    config::costTable = {};
    HeadlessUi::TearDown();
  }
  void history(const std::vector<SessionBytes>& sessions) {
    writeFile(dir / "TALMIR.HIS", historyFileBytes(sessions));
  }
  static std::future<void> show(char direction) {
    return startUi([direction] { history::showHistory(direction); });
  }
  static void addLine(int16_t number, const std::string& description, const std::string& log) {
    config::PipeDef pipe;
    pipe.lineNumber = number;
    pipe.description = description;
    pipe.logFile = log;
    config::settings.pipes.push_back(pipe);
  }
  // The "Sessions:" line of the marked statistics, opened from the current row.
  static std::string markedSessionsLine() {
    press({Enter});
    press({platform::charKey('m')});
    for (const std::string& line : headless::screenLines())
      if (line.find("Sessions:    ") != std::string::npos) {
        std::string found = line.substr(line.find("Sessions:"));
        press({Enter});
        return found.substr(0, found.find(')') + 1);
      }
    press({Enter});
    return "";
  }
};

}  // namespace

TEST_F(HistoryList, ListsEverySessionNewestSelected) {
  history({session(1, OUTGOING), session(2, INCOMING, "06 Mar 10:00:00"),
           session(3, OUTGOING, "07 Mar 09:00:00")});
  auto running = show('a');
  EXPECT_TRUE(screenShows("Type───Date/Time───────────────────Node─────Speed───Dur.────Sent─────Rcvd"));
  EXPECT_TRUE(screenShows(" OUT 05 Mar 2024 14:03:22     2:450/1.0"));
  EXPECT_TRUE(screenShows("  IN 06 Mar 2024 10:00:00     2:450/2.0"));
  EXPECT_TRUE(screenShows("Entry: 00003 / 00003"));
  EXPECT_TRUE(screenShows("Click left to select item, click right or press ENTER for menu"));
  finish(running, {Esc});
}

// A digit typed on the list opens "Go to": the bar moves to that node's
// session, letters run nothing.
TEST_F(HistoryList, TypedAddressMovesTheBar) {
  history({session(1, OUTGOING), session(12, INCOMING, "06 Mar 10:00:00"),
           session(3, OUTGOING, "07 Mar 09:00:00")});
  auto running = show('a');
  EXPECT_TRUE(screenShows("Entry: 00003 / 00003"));
  press({platform::charKey('2')});
  EXPECT_TRUE(screenShows("Go to"));
  typeText(":450/1");
  press({Enter});
  EXPECT_TRUE(screenShows("Entry: 00001 / 00003"));  // 2:450/1, not 2:450/12
  press({platform::charKey('/')});
  typeText("12");  // the own zone and net are not set here: the next row that starts so
  press({Esc});
  EXPECT_TRUE(screenShows("Entry: 00001 / 00003"));
  EXPECT_FALSE(screenShows("Go to"));
  finish(running, {Esc});
}

TEST_F(HistoryList, MissingFileFilterWithoutRowsAndUnreadableFile) {
  auto running = show('a');
  EXPECT_TRUE(screenShows("No history file found"));
  finish(running, {Enter});

  history({session(1, OUTGOING), session(2, OUTGOING)});
  running = show('i');
  EXPECT_TRUE(screenShows("No entries of this type found"));
  EXPECT_TRUE(screenShows("Information"));
  finish(running, {Enter});

  platform::removeFile(dir / "TALMIR.HIS");
  platform::makeDirectory(dir / "TALMIR.HIS");
  running = show('a');
  EXPECT_TRUE(boxShows("Cannot read the history file " + dir / "TALMIR.HIS: Is a directory"));
  finish(running, {Enter});
}

TEST_F(HistoryList, LinesMenuFiltersByTheChosenLine) {
  addLine(1, "Modem", "");
  addLine(2, "ISDN", "");
  SessionBytes one = session(1, OUTGOING), two = session(2, OUTGOING);
  one.lineNumber = 1;
  two.lineNumber = 2;
  history({one, two, two});

  auto running = show('a');
  EXPECT_TRUE(screenShows("LINES:"));
  EXPECT_TRUE(screenShows("All Lines"));
  press({Down, Down, Enter});  // ISDN
  EXPECT_EQ(countOnScreen("2:450/2.0"), 2);
  EXPECT_EQ(countOnScreen("2:450/1.0"), 0);
  finish(running, {Esc});

  running = show('a');
  press({Esc});  // leaving the menu lists the first line
  EXPECT_EQ(countOnScreen("2:450/1.0"), 1);
  EXPECT_EQ(countOnScreen("2:450/2.0"), 0);
  finish(running, {Esc});

  running = show('a');
  press({Enter});  // All Lines
  EXPECT_TRUE(screenShows("Entry: 00003 / 00003"));
  finish(running, {Esc});
}

TEST_F(HistoryList, SessionStatisticsWithCostAndBack) {
  config::parseCostTable(
      "currency EUR\nZone Local a:100,60\nTimetable day AAAAAAAAAAAAAAAAAAAAAAAA\nuse Local "
      "*:day\n[Local]\n49-89\n",
      config::costTable);
  SessionBytes s = session(16, OUTGOING | FAILED, "05 Mar 14:03:22", "01:15");
  s.countryCode = 49, s.areaCode = 89, s.lineNumber = 3, s.point = 2;
  s.mailReceived = 2, s.mailBytesReceived = 3000, s.filesSent = 1, s.fileBytesSent = 70000;
  history({s});
  auto running = show('a');
  press({Enter});
  EXPECT_TRUE(screenShows("This Session"));
  EXPECT_TRUE(screenShows("Unmark all"));
  press({platform::charKey('t')});
  EXPECT_TRUE(screenShows("Session statistics"));
  EXPECT_TRUE(screenShows("Stats for outgoing session with:  2:450/16.2  on Line   3"));
  EXPECT_TRUE(screenShows("Session started at:               05 Mar 14:03:22 for   01:15 min."));
  EXPECT_TRUE(screenShows("Connection speed reported:        33600"));
  EXPECT_TRUE(screenShows("FAILED"));
  EXPECT_FALSE(screenShows("SECURE"));
  EXPECT_TRUE(screenShows("Cost: EUR 2.00 in zone: Local / day"));
  EXPECT_TRUE(screenShows("Mail:      00002       3000  00000          0"));
  EXPECT_TRUE(screenShows("File:      00000          0  00001      70000"));
  EXPECT_TRUE(screenShows("Summary:   00002       3000  00001      70000"));
  EXPECT_TRUE(screenShows("Lookup node"));
  press({Esc});
  EXPECT_FALSE(screenShows("Session statistics"));
  EXPECT_TRUE(screenShows("Entry: 00001 / 00001"));
  finish(running, {Esc});
}

TEST_F(HistoryList, NodeStatisticsCountOnlyTheListedSessions) {
  config::parseCostTable("currency EUR\n", config::costTable);
  history({session(1, OUTGOING), session(1, INCOMING), session(2, OUTGOING), session(1, OUTGOING)});
  auto running = show('o');
  press({Enter, platform::charKey('t')});
  press({Down, Enter});  // Node stats
  EXPECT_TRUE(screenShows("NODE STATISTICS"));
  EXPECT_TRUE(screenShows("Sessions: 2, Cost: EUR 0.00"));
  press({Enter});
  EXPECT_FALSE(screenShows("NODE STATISTICS"));
  finish(running, {Esc, Esc});
}

TEST_F(HistoryList, MarkedStatisticsSumTheMarkedRows) {
  history({session(1, OUTGOING, "05 Mar 14:03:22", "05:30"), session(2, INCOMING, "05 Mar 15:00:00", "09:00"),
           session(3, OUTGOING, "05 Mar 16:00:00", "01:45")});
  auto running = show('a');
  press({Enter, platform::charKey('m')});
  EXPECT_TRUE(screenShows("Statistics for selected sessions:"));
  EXPECT_TRUE(screenShows("Total connection time: 0:00 min."));
  press({Enter});
  press({Space, Up, Up, Space});  // the first and the last
  press({Enter, platform::charKey('m')});
  EXPECT_TRUE(screenShows("Total connection time: 7:15 min."));
  EXPECT_TRUE(screenShows("Sessions:    2   (Incoming calls: 0   Calls out: 2)"));
  EXPECT_TRUE(screenShows("Total costs: 0.00"));
  press({Enter});
  finish(running, {Esc});
}

TEST_F(HistoryList, MarkThisDayComparesFiveCharacters) {
  history({session(1, OUTGOING, "11 Mar 10:00:00"), session(2, OUTGOING, "12 Mar 10:00:00"),
           session(3, OUTGOING, "12 Mar 11:00:00"), session(4, OUTGOING, "13 Mar 10:00:00"),
           session(5, OUTGOING, "12 May 10:00:00")});
  auto running = show('a');
  press({Up, Up});  // 12 Mar 11:00
  press({Enter, platform::charKey('h')});
  EXPECT_EQ(markedSessionsLine(), "Sessions:    3   (Incoming calls: 0   Calls out: 3)");
  EXPECT_EQ(countOnScreen("♦"), 3);
  press({Enter, platform::charKey('n')});
  EXPECT_EQ(countOnScreen("♦"), 0);
  finish(running, {Esc});
}

TEST_F(HistoryList, MarkFromAndUntilHereWithAndWithoutBlockMark) {
  std::vector<SessionBytes> twelve;
  for (uint16_t i = 1; i <= 12; ++i) twelve.push_back(session(i, OUTGOING));
  history(twelve);
  auto running = show('a');
  press({Home, Down, Down, Down});  // row 4
  press({Enter, platform::charKey('u')});
  EXPECT_EQ(markedSessionsLine(), "Sessions:    4   (Incoming calls: 0   Calls out: 4)");
  press({Enter, platform::charKey('n')});

  press({Down, Down, Down, Down, Down, Down});  // row 10
  press({Enter, platform::charKey('b')});
  press({Up, Up, Up, Up, Up, Up});  // row 4
  press({Enter, platform::charKey('u')});
  EXPECT_EQ(markedSessionsLine(), "Sessions:    7   (Incoming calls: 0   Calls out: 7)");
  press({Enter, platform::charKey('n')});

  press({Down});  // row 5
  press({Enter, platform::charKey('f')});
  EXPECT_EQ(markedSessionsLine(), "Sessions:    8   (Incoming calls: 0   Calls out: 8)");
  finish(running, {Esc});
}

TEST_F(HistoryList, SessionLogShowsTheExcerptOfTheRecordsLine) {
  // The time stamp at offset 2, the status text at offset 23.
  writeFile(dir / "line1.log", "+ 05 Mar 14:03:22 XENI Connect 33600\n");
  writeFile(dir / "line3.log",
            "+ 05 Mar 13:00:00 XENI Something earlier\n"
            "+ 05 Mar 14:03:22 XENI Calling 2:450/16; 0711-555\r\n"
            "  05 Mar 14:03:40 XENI Sent 3 files\n"
            "+ 05 Mar 14:04:37 XENI Connection for 2:450/16 ended\n"
            "+ 05 Mar 14:05:00 XENI Not shown\n");
  addLine(1, "Modem", dir / "line1.log");
  addLine(3, "ISDN", dir / "line3.log");
  SessionBytes s = session(16, OUTGOING);
  s.lineNumber = 3;
  history({s});
  auto running = show('o');
  press({Enter});  // All Lines
  press({Enter, platform::charKey('s')});
  EXPECT_TRUE(screenShows("Session log:"));
  EXPECT_TRUE(screenShows("+ 05 Mar 14:03:22 XENI Calling 2:450/16 "));
  EXPECT_FALSE(screenShows("0711-555"));
  EXPECT_TRUE(screenShows("Connection for 2:450/16 ended"));
  EXPECT_FALSE(screenShows("Something earlier"));
  EXPECT_FALSE(screenShows("Not shown"));
  press({Esc});
  EXPECT_FALSE(screenShows("Session log:"));

  writeFile(dir / "line3.log", "+ 05 Mar 14:03:23 XENI Calling\n");
  press({Enter, platform::charKey('s')});
  EXPECT_TRUE(screenShows("No log entry found for this session"));
  press({Enter});

  platform::removeFile(dir / "line3.log");
  press({Enter, platform::charKey('s')});
  EXPECT_TRUE(screenShows("WARNING"));
  EXPECT_TRUE(boxShows("Cannot open the session log " + dir / "line3.log: No such file or directory"));
  finish(running, {Enter, Esc});
}

// Rows get their texts when drawn: those off the first page show the right
// sessions once scrolled to.
TEST_F(HistoryList, RowsOffTheFirstPageShowTheirOwnSessions) {
  std::vector<SessionBytes> forty;
  for (uint16_t i = 1; i <= 40; ++i) forty.push_back(session(static_cast<uint16_t>(100 + i), OUTGOING));
  history(forty);
  auto running = show('a');
  EXPECT_TRUE(screenShows("2:450/140.0"));
  EXPECT_FALSE(screenShows("2:450/101.0"));
  press({Home});
  EXPECT_TRUE(screenShows("Entry: 00001 / 00040"));
  EXPECT_TRUE(screenShows("2:450/101.0"));
  EXPECT_FALSE(screenShows("2:450/140.0"));
  press({platform::extendedKey(platform::SCAN_PGDN)});
  EXPECT_TRUE(screenShows("2:450/121.0"));
  EXPECT_FALSE(screenShows("2:450/101.0"));
  finish(running, {Esc});
}

// ---- filter by node and days ----------------------------------------------

struct HistoryFilter : HistoryList {
  void SetUp() override {
    HistoryList::SetUp();
    SessionBytes late = session(2, OUTGOING, "07 Mar 09:00:00");
    late.year = 2025;
    history({session(1, OUTGOING, "05 Mar 14:03:22"), session(2, INCOMING, "06 Mar 10:00:00"),
             session(12, OUTGOING, "07 Mar 11:00:00"), session(2, OUTGOING, "31 Mar 23:00:00"), late});
  }
  // The filter dialog's three fields, each ended with Enter.
  static void fillFilter(const std::string& node, const std::string& from, const std::string& until) {
    for (const std::string& text : {node, from, until}) {
      typeText(text);
      press({Enter});
    }
  }
};

// Without configured lines (binkd's log fills the history) the row menu
// reaches the filter.
TEST_F(HistoryFilter, RowMenuFiltersTheOpenListByNodeAndDays) {
  auto running = show('a');
  EXPECT_TRUE(screenShows("Entry: 00005 / 00005"));
  press({Enter});
  EXPECT_TRUE(screenShows("Filter..."));
  press({platform::charKey('r')});
  EXPECT_TRUE(screenShows("FILTER"));
  fillFilter("2:450/2", "2024-03", "2024-03");  // March 2024 from its first to its last day
  EXPECT_TRUE(screenShows("Entry: 00002 / 00002"));
  EXPECT_TRUE(screenShows("  IN 06 Mar 2024 10:00:00     2:450/2.0"));
  EXPECT_TRUE(screenShows(" OUT 31 Mar 2024 23:00:00     2:450/2.0"));
  EXPECT_EQ(countOnScreen("2:450/"), 2);  // not 2:450/12, not the session of 2025

  // The dialog starts from the filter in use: the node kept, the first day
  // cleared, a last day set.
  press({Enter, platform::charKey('r')});
  EXPECT_TRUE(screenShows("2024-03-01"));
  EXPECT_TRUE(screenShows("2024-03-31"));
  press({Enter});
  for (int i = 0; i < 10; ++i) press({Delete});
  press({Enter});
  for (int i = 0; i < 10; ++i) press({Delete});
  typeText("2024-03-06");
  press({Enter});
  EXPECT_TRUE(screenShows("Entry: 00001 / 00001"));
  EXPECT_TRUE(screenShows("06 Mar 2024 10:00:00     2:450/2.0"));
  finish(running, {Esc});
}

TEST_F(HistoryFilter, EmptyResultOrWrongTextIsSaidAndTheListStays) {
  auto running = show('a');
  press({Enter, platform::charKey('r')});
  fillFilter("2:450/x", "", "");
  EXPECT_TRUE(screenShows("No address can match 2:450/x"));
  press({Enter});  // back in the node's field, the cursor at its start
  for (int i = 0; i < 7; ++i) press({Delete});
  fillFilter("3:*/*", "2024-3-1", "");
  EXPECT_TRUE(screenShows("Not a date (YYYY-MM-DD or YYYY-MM): 2024-3-1"));
  press({Enter});  // back in the first day's field
  for (int i = 0; i < 8; ++i) press({Delete});
  typeText("2024-03-01");
  press({Enter, Enter});
  EXPECT_TRUE(screenShows("No sessions match the filter"));
  press({Enter});
  EXPECT_TRUE(screenShows("Entry: 00005 / 00005"));  // the list as it was

  press({Enter, platform::charKey('r')});
  EXPECT_FALSE(screenShows("3:*/*"));  // a filter not taken is not kept
  press({Esc});
  EXPECT_TRUE(screenShows("Entry: 00005 / 00005"));
  finish(running, {Esc});
}

// With several lines the lines menu offers the filter before the list opens:
// every line, limited by node and days.
TEST_F(HistoryFilter, LinesMenuOffersTheFilterOverEveryLine) {
  addLine(1, "Modem", "");
  addLine(2, "ISDN", "");
  SessionBytes one = session(2, OUTGOING, "06 Mar 10:00:00"), two = session(2, INCOMING, "06 Mar 12:00:00");
  one.lineNumber = 1;
  two.lineNumber = 2;
  history({one, two, session(3, OUTGOING, "06 Mar 13:00:00")});
  auto running = show('a');
  EXPECT_TRUE(screenShows("Filter by node and date..."));
  press({Down, Down, Down, Enter});
  fillFilter("2:450/2", "2024-03-06", "2024-03-06");
  EXPECT_TRUE(screenShows("Entry: 00002 / 00002"));
  EXPECT_EQ(countOnScreen("2:450/2.0"), 2);
  finish(running, {Esc});

  running = show('a');
  press({Down, Down, Down, Enter});
  fillFilter("1:*/*", "", "");
  EXPECT_TRUE(screenShows("No sessions match the filter"));
  finish(running, {Enter});
}
