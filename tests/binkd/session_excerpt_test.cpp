// A recorded session's lines from binkd's log: only its own process's
// lines, from the line that began it to its "done", sessions that began in
// the same second told apart by their address, rotated logs searched, and
// the session log of the history list reading them.
#include "binkd/session_excerpt.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "binkd/binkd_fixture.h"
#include "config/settings.h"
#include "history_screens/history_list.h"
#include "ui/headless_ui.h"

using namespace talmir;
using namespace talmir::testing;
using namespace talmir::testing::keys;

namespace {

// Imports the whole fixture log before each test, so each record sits at the same index as its
// session's "done" line in doneLines of that fixture.
struct Recorded : ::testing::Test {
  ImportPlace place;
  std::vector<history::SessionRecord> records;

  void SetUp() override {
    writeFile(place.setup.logPath, readFile(binkdFixture()));
    ASSERT_EQ(place.import().result, binkd::ImportResult::OK);
    records = place.records();
  }
  // The record of the session that binkd's process `pid` ran.
  history::SessionRecord recordOf(uint32_t pid) {
    auto done = doneLines(binkdFixture());
    for (size_t i = 0; i < done.size(); ++i)
      if (done[i].pid == pid) return records.at(i);
    ADD_FAILURE() << "no session of " << pid;
    return {};
  }
  // The result code is checked here against `expected`, and the lines come back whatever it was,
  // so callers expecting a failure can ignore them.
  std::vector<std::string> excerpt(const history::SessionRecord& record,
                                   history::LogExcerpt expected = history::EXCERPT_FOUND) {
    std::vector<std::string> lines;
    EXPECT_EQ(binkd::readBinkdExcerpt(place.setup.logPath, record, lines), expected);
    return lines;
  }
};

// Every line must carry "[pid]", so no line of a session running side by side slips in; the first
// and last lines must hold the given texts.
void expectOneSession(const std::vector<std::string>& lines, uint32_t pid, const std::string& first,
                      const std::string& last) {
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines)
    EXPECT_NE(line.find("[" + std::to_string(pid) + "]"), std::string::npos) << line;
  EXPECT_NE(lines.front().find(first), std::string::npos) << lines.front();
  EXPECT_NE(lines.back().find(last), std::string::npos) << lines.back();
}

}  // namespace

// 11192 and 11193 began in the same second, so only their addresses tell their lines apart.
TEST_F(Recorded, TwoCallsOfTheSameSecondEachGetTheirOwnLines) {
  expectOneSession(excerpt(recordOf(11192)), 11192, "] call to 2:5020/1.5@fidonet",
                   "] done (to 2:5020/1.5@fidonet, OK, S/R: 2/0 (658/0 bytes))");
  expectOneSession(excerpt(recordOf(11193)), 11193, "] call to 2:5020/2@fidonet",
                   "] done (to 2:5020/2@fidonet, OK, S/R: 2/5 (30/480 bytes))");
  expectOneSession(excerpt(recordOf(11145)), 11145, "] incoming session with 127.0.0.1",
                   "] done (from 2:5020/1@fidonet, OK, S/R: 1/1 (165/165 bytes))");
}

TEST_F(Recorded, ASessionNotInTheLogOrNoLogAtAllIsSaid) {
  history::SessionRecord unknown = recordOf(11192);
  // A day later than any session in the fixture, so nothing matches.
  unknown.timeStamp = "18 Dec 00:02:01";
  excerpt(unknown, history::EXCERPT_NOT_IN_LOG);
  unknown = recordOf(11192);
  // Same moment but another node: the address has to match too, not just the time.
  unknown.address.node = 77;  // began then, but no such session ended
  excerpt(unknown, history::EXCERPT_NOT_IN_LOG);
  // With no log file at all the answer is EXCERPT_NO_LOG rather than EXCERPT_NOT_IN_LOG.
  std::filesystem::remove(place.setup.logPath);
  excerpt(recordOf(11192), history::EXCERPT_NO_LOG);
}

TEST_F(Recorded, ALogRotatedAwayIsSearchedToo) {
  // The whole fixture moves to ".1" and the new log holds one unrelated line, so 11734's session
  // can only be found in the rotated file.
  std::filesystem::rename(place.setup.logPath, place.setup.logPath + ".1");
  writeFile(place.setup.logPath, binkdLine(1, "BEGIN, binkd/1.1a-115/Linux binkd.cfg"));
  expectOneSession(excerpt(recordOf(11734)), 11734, "] call to 2:5020/1.5@fidonet",
                   "] done (to 2:5020/1.5@fidonet");
}

TEST(BinkdExcerpt, ALongSessionShowsItsFirstLinesAndItsEnd) {
  ImportPlace place;
  std::string log = binkdLine(5, "call to 2:450/5@fidonet");
  // 400 message lines take the session past EXCERPT_LINES_MAX, so the excerpt keeps its first
  // lines and puts the "done" line last within that count.
  for (int i = 0; i < 400; ++i) log += binkdLine(5, "send message NUL ; " + std::to_string(i));
  log += binkdLine(5, "done (to 2:450/5@fidonet, OK, S/R: 0/0 (0/0 bytes))");
  writeFile(place.setup.logPath, log);
  place.import();
  std::vector<std::string> lines;
  ASSERT_EQ(binkd::readBinkdExcerpt(place.setup.logPath, place.records().at(0), lines),
            history::EXCERPT_FOUND);
  ASSERT_EQ(lines.size(), history::EXCERPT_LINES_MAX);
  // lines[1] is the first message line, and its text from ";" on is dropped.
  EXPECT_EQ(lines[1], "+ 17 Dec 00:02:01 [5] send message NUL ");  // cut at its ";"
  EXPECT_NE(lines.back().find("done (to 2:450/5"), std::string::npos);
  // Without its end the session shows nothing.
  writeFile(place.setup.logPath, log.substr(0, log.rfind('+')));
  EXPECT_EQ(binkd::readBinkdExcerpt(place.setup.logPath, place.records().at(0), lines),
            history::EXCERPT_NO_END);
}

struct RecordedOnScreen : HeadlessUi {
  ImportPlace place;
  void SetUp() override {
    HeadlessUi::SetUp();
    writeFile(place.setup.logPath, readFile(binkdFixture()));
    place.import();
    // The history list reads from these globals; TearDown clears both so that later tests start
    // without them.
    config::settings.historyPath = place.setup.historyPath;
    history::sessionLogSource.readExcerpt = [this](const history::SessionRecord& record,
                                                   std::vector<std::string>& lines) {
      return binkd::readBinkdExcerpt(place.setup.logPath, record, lines);
    };
  }
  void TearDown() override {
    history::sessionLogSource = {};
    config::settings = {};
    HeadlessUi::TearDown();
  }
  static bool screenShows(const std::string& text) {
    for (const auto& line : platform::headless::screenLines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(RecordedOnScreen, TheSessionLogOfAHistoryRowIsReadFromBinkdsLog) {
  auto running = startUi([] { history::showHistory('a'); });
  // Enter opens the top row, the newest session, and "s" shows its session log.
  press({Enter, platform::charKey('s')});  // the newest session: [11734], 2:5020/1.5
  EXPECT_TRUE(screenShows("Session log:"));
  EXPECT_TRUE(screenShows("[11734] call to 2:5020/1.5@fidonet"));
  EXPECT_FALSE(screenShows("[11731]"));
  // Pages down at most eight times until 11734's "done" line is on screen.
  for (int page = 0; page < 8 && !screenShows("[11734] done ("); ++page) press({PgDn});
  EXPECT_TRUE(screenShows("[11734] done (to 2:5020/1.5@fidonet, OK, S/R: 3/0 (768/0 b"));
  EXPECT_FALSE(screenShows("[11731]"));
  finish(running, {Esc, Esc});
}
