// binkd's log into the history file: one record per session with binkd's own
// totals, nothing twice and nothing missed whether the log is read whole, in
// pieces, by several readers or across a rotation, and the position file's
// failures.
#include "binkd/log_import.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "binkd/binkd_fixture.h"
#include "binkd/log_position.h"
#include "ftn/address.h"
#include "platform/files.h"

using namespace talmir;
using namespace talmir::testing;
namespace fs = std::filesystem;

namespace {

const std::string fixtureLog = readFile(binkdFixture());

// The first `bytes` of the fixture, cut back to a whole line.
std::string fixtureUpTo(size_t bytes) { return fixtureLog.substr(0, fixtureLog.rfind('\n', bytes) + 1); }

std::vector<history::SessionRecord> wholeLogRecords() {
  ImportPlace place;
  writeFile(place.setup.logPath, fixtureLog);
  EXPECT_EQ(place.import().result, binkd::ImportResult::OK);
  return place.records();
}

// A reading that starts again among sessions running side by side may give
// them other lines than one that went through; nothing else may differ.
std::vector<history::SessionRecord> withoutLines(std::vector<history::SessionRecord> records) {
  for (auto& r : records) r.lineNumber = 0;
  return records;
}

}  // namespace

TEST(BinkdImport, TheRealLogGivesOneRecordPerSessionWithBinkdsOwnTotals) {
  ImportPlace place;
  writeFile(place.setup.logPath, fixtureLog);
  auto report = place.import();
  ASSERT_EQ(report.result, binkd::ImportResult::OK);
  auto records = place.records();
  auto done = doneLines(binkdFixture());
  ASSERT_EQ(report.recorded, done.size());
  ASSERT_EQ(records.size(), done.size());
  std::set<uint16_t> lines;
  for (size_t i = 0; i < done.size(); ++i) {
    const auto& r = records[i];
    const auto& d = done[i];
    SCOPED_TRACE(d.stamp + " [" + std::to_string(d.pid) + "]");
    EXPECT_EQ(r.flags & (history::SESSION_FLAG_OUTGOING | history::SESSION_FLAG_INCOMING),
              d.outgoing ? history::SESSION_FLAG_OUTGOING : history::SESSION_FLAG_INCOMING);
    EXPECT_EQ((r.flags & history::SESSION_FLAG_FAILED) != 0, !d.ok);
    EXPECT_EQ((r.flags & history::SESSION_FLAG_COMPLETE) != 0, d.ok);
    ftn::FtnAddress a = ftn::parseAddress(d.address, false);
    EXPECT_EQ(std::tie(r.address.zone, r.address.net, r.address.node, r.address.point),
              std::tie(a.zone, a.net, a.node, a.point));
    EXPECT_EQ(r.mailSent + r.filesSent, d.sent);
    EXPECT_EQ(r.mailReceived + r.filesReceived, d.received);
    EXPECT_EQ(uint64_t{r.mailBytesSent} + r.fileBytesSent, d.bytesSent);
    EXPECT_EQ(uint64_t{r.mailBytesReceived} + r.fileBytesReceived, d.bytesReceived);
    EXPECT_EQ(r.speed, 0u);
    EXPECT_EQ(r.timeStamp.substr(0, 7), d.stamp.substr(0, 7));
    lines.insert(r.lineNumber);
  }
  // Sessions ran side by side, each on a line of its own.
  EXPECT_EQ(lines, (std::set<uint16_t>{1, 2, 3, 4}));

  // Read again: nothing new, nothing changed.
  std::string before = readFile(place.setup.historyPath);
  report = place.import();
  EXPECT_EQ(report.result, binkd::ImportResult::OK);
  EXPECT_EQ(report.recorded, 0u);
  EXPECT_EQ(readFile(place.setup.historyPath), before);
}

TEST(BinkdImport, ReadingAGrowingLogInPiecesGivesTheSameRecords) {
  const auto whole = wholeLogRecords();
  // A follower keeps its reading; the batch command starts afresh every time.
  for (bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "one reading kept" : "a fresh reading each time");
    ImportPlace place;
    binkd::ImportRun run;
    for (size_t end = 0; end < fixtureLog.size();) {
      end = std::min(fixtureLog.size(), end + 6007);  // lines cut in the middle too
      writeFile(place.setup.logPath, fixtureLog.substr(0, end));
      binkd::ImportRun fresh;
      ASSERT_EQ(place.import(kept ? run : fresh).result, binkd::ImportResult::OK);
    }
    EXPECT_EQ(kept ? place.records() : withoutLines(place.records()), kept ? whole : withoutLines(whole));
  }
}

TEST(BinkdImport, ReadersTakingTurnsRecordEachSessionOnce) {
  const auto whole = wholeLogRecords();
  ImportPlace place;
  binkd::ImportRun follower;
  const size_t cuts[] = {40000, 90000, 150000, fixtureLog.size()};
  for (size_t i = 0; i < std::size(cuts); ++i) {
    writeFile(place.setup.logPath, fixtureUpTo(cuts[i]));
    binkd::ImportRun batch;
    ASSERT_EQ(place.import(i % 2 ? batch : follower).result, binkd::ImportResult::OK);
  }
  EXPECT_EQ(withoutLines(place.records()), withoutLines(whole));
}

TEST(BinkdImport, ARotationBetweenReadingsLosesNothing) {
  const auto whole = wholeLogRecords();
  const std::string first = fixtureUpTo(70000), more = fixtureUpTo(100000),
                    rest = fixtureLog.substr(more.size());
  enum Rotation { RENAMED, COPIED_AND_EMPTIED };
  for (Rotation rotation : {RENAMED, COPIED_AND_EMPTIED}) {
    SCOPED_TRACE(rotation == RENAMED ? "renamed" : "copied and emptied");
    ImportPlace place;
    const std::string& log = place.setup.logPath;
    writeFile(log, first);
    ASSERT_EQ(place.import().result, binkd::ImportResult::OK);
    writeFile(log, more);  // written after the reading, before the rotation
    if (rotation == RENAMED) {
      fs::rename(log, log + ".1");
    } else {
      fs::copy_file(log, log + ".1");
      fs::resize_file(log, 0);
    }
    writeFile(log, rest);
    auto report = place.import();
    ASSERT_EQ(report.result, binkd::ImportResult::OK);
    EXPECT_TRUE(report.notes.empty());
    EXPECT_EQ(place.records(), whole);
  }
}

namespace {

void setChangeTime(const std::string& path, int64_t secondsAgo) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

void gzipFile(const std::string& path) { ASSERT_EQ(std::system(("gzip -n '" + path + "'").c_str()), 0); }

// The fixture in four pieces of whole lines, each with sessions running
// across its ends.
struct FourPieces {
  std::string a = fixtureUpTo(50000);
  std::string b = fixtureUpTo(100000).substr(a.size());
  std::string c = fixtureUpTo(150000).substr(a.size() + b.size());
  std::string d = fixtureLog.substr(a.size() + b.size() + c.size());
};

}  // namespace

// Two rotations between two readings: the file read last is now the older
// rotated one, compressed, and the one between holds a week of sessions.
TEST(BinkdImport, TwoRotationsBetweenReadingsReadEveryFileBetween) {
  const auto whole = wholeLogRecords();
  const FourPieces piece;
  enum Naming { DEBIAN, DATED };
  for (Naming naming : {DEBIAN, DATED}) {
    SCOPED_TRACE(naming == DEBIAN ? "binkd.2.gz, binkd.1" : "dated names");
    ImportPlace place;
    const std::string& log = place.setup.logPath;
    writeFile(log, piece.a);
    ASSERT_EQ(place.import().result, binkd::ImportResult::OK);
    writeFile(log, piece.a + piece.b);
    std::string older = naming == DEBIAN ? log + ".1" : log + "-20261210";
    fs::rename(log, older);
    setChangeTime(older, 3000);
    writeFile(log, piece.c);
    std::string middle = naming == DEBIAN ? log + ".1" : log + "-20261217";
    if (naming == DEBIAN) {
      fs::rename(older, log + ".2");
      older = log + ".2";
    }
    gzipFile(older);
    // Compressed later than the middle file was last written: numbers, not times, order them.
    if (naming == DEBIAN) setChangeTime(older + ".gz", 10);
    fs::rename(log, middle);
    setChangeTime(middle, 2000);
    writeFile(log, piece.d);
    auto report = place.import();
    ASSERT_EQ(report.result, binkd::ImportResult::OK);
    EXPECT_TRUE(report.notes.empty()) << report.notes.front();
    EXPECT_EQ(place.records(), whole);
  }
}

// The file read last was rotated away and removed: what lay in it after the
// reading is lost, and the log says which span; the later files are read.
TEST(BinkdImport, AGoneFileIsNamedByTheSpanItTookWithItAndTheLaterFilesAreRead) {
  const FourPieces piece;
  ImportPlace place, firstPart, laterAlone;
  const std::string& log = place.setup.logPath;
  writeFile(log, piece.a);
  place.import();
  writeFile(log + ".1", piece.c);  // the file after the gone one
  writeFile(log, piece.d);
  auto report = place.import();
  ASSERT_EQ(report.result, binkd::ImportResult::OK);
  ASSERT_FALSE(report.notes.empty());
  const std::string lastRead = piece.a.substr(piece.a.rfind('\n', piece.a.size() - 2) + 3, 15);
  const std::string firstLater = piece.c.substr(2, 15);
  EXPECT_NE(report.notes.back().find("between " + lastRead + " and " + firstLater),
            std::string::npos)
      << report.notes.back();
  writeFile(firstPart.setup.logPath, piece.a);
  firstPart.import();
  writeFile(laterAlone.setup.logPath, piece.c + piece.d);
  laterAlone.import();
  auto expected = firstPart.records();
  for (const auto& r : laterAlone.records()) expected.push_back(r);
  EXPECT_EQ(withoutLines(place.records()), withoutLines(expected));
}

TEST(BinkdImport, ALogRotatedAwayAndGoneLosesOnlyWhatWasWrittenToItAfterTheLastReading) {
  const std::string first = fixtureUpTo(70000), more = fixtureUpTo(100000),
                    rest = fixtureLog.substr(more.size());
  ImportPlace place, firstPart, restAlone;
  writeFile(place.setup.logPath, first);
  place.import();
  writeFile(place.setup.logPath, more);
  platform::removeFile(place.setup.logPath);  // rotated and compressed before the next reading
  writeFile(place.setup.logPath, rest);
  auto report = place.import();
  ASSERT_EQ(report.result, binkd::ImportResult::OK);
  EXPECT_FALSE(report.notes.empty());
  // What the first reading recorded, then the sessions that lie wholly in the new log.
  writeFile(firstPart.setup.logPath, first);
  firstPart.import();
  writeFile(restAlone.setup.logPath, rest);
  restAlone.import();
  auto expected = firstPart.records();
  for (const auto& r : restAlone.records()) expected.push_back(r);
  EXPECT_EQ(place.records(), expected);
}

TEST(BinkdImport, RecordsWhosePositionCouldNotBeWrittenAreNotAddedAgain) {
  const auto whole = wholeLogRecords();
  ImportPlace place;
  writeFile(place.setup.logPath, fixtureLog);
  // A directory where the new position file would be written.
  writeFile(place.dir / binkd::POSITION_TEMP_NAME + "/in-the-way", "");
  auto report = place.import();
  EXPECT_EQ(report.result, binkd::ImportResult::POSITION_NOT_WRITTEN);
  EXPECT_EQ(place.records(), whole);
  fs::remove_all(place.dir / binkd::POSITION_TEMP_NAME);
  report = place.import();
  EXPECT_EQ(report.result, binkd::ImportResult::OK);
  EXPECT_EQ(report.recorded, 0u);
  EXPECT_EQ(place.records(), whole);
}

TEST(BinkdImport, AnUnreadablePositionOrLogStopsTheReadingWithoutRecording) {
  ImportPlace place;
  EXPECT_EQ(place.import().result, binkd::ImportResult::NO_LOG);
  writeFile(place.setup.logPath, fixtureLog);
  writeFile(place.dir / binkd::POSITION_FILE_NAME, "TALMIR binkd log position 1\nlog x\nresume 1 2\n");
  EXPECT_EQ(place.import().result, binkd::ImportResult::POSITION_DAMAGED);
  EXPECT_TRUE(place.records().empty());
  // The position of another log counts as none: that log is read from its start.
  platform::removeFile(place.dir / binkd::POSITION_FILE_NAME);
  binkd::ImportSetup other = place.setup;
  other.logPath = place.dir / "other.log";
  writeFile(other.logPath, binkdLine(9, "call to 2:450/9@fidonet") +
                               binkdLine(9, "done (to 2:450/9@fidonet, OK, S/R: 0/0 (0/0 bytes))"));
  binkd::ImportRun run;
  ASSERT_EQ(binkd::importBinkdLog(run, other).recorded, 1u);
  EXPECT_EQ(place.import().recorded, doneLines(binkdFixture()).size());
  EXPECT_EQ(place.records().size(), 1 + doneLines(binkdFixture()).size());
}

TEST(BinkdImport, ASessionThatNeverEndsIsGivenUpOnceItLiesFarBehind) {
  ImportPlace place;
  std::string log = binkdLine(5, "call to 2:450/5@fidonet");
  std::string filler = binkdLine(1, "servmgr listen on 127.0.0.1:24554" + std::string(60, ' '));
  while (log.size() < binkd::RESUME_SPAN_MAX + 4096) log += filler;
  log += binkdLine(6, "call to 2:450/6@fidonet") +
         binkdLine(6, "done (to 2:450/6@fidonet, OK, S/R: 0/0 (0/0 bytes))");
  writeFile(place.setup.logPath, log);
  auto report = place.import();
  ASSERT_EQ(report.result, binkd::ImportResult::OK);
  EXPECT_EQ(report.recorded, 1u);
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_NE(report.notes[0].find("[5]"), std::string::npos);
  binkd::LogPosition position;
  ASSERT_EQ(binkd::readPosition(place.dir / binkd::POSITION_FILE_NAME, position), binkd::PositionRead::FOUND);
  EXPECT_EQ(position.resume, position.done);
  // Its end, if it came now, would find no session to end.
  writeFile(place.setup.logPath, log + binkdLine(5, "done (to 2:450/5@fidonet, OK, S/R: 0/0 (0/0 bytes))"));
  EXPECT_EQ(place.import().recorded, 0u);
}

TEST(BinkdImport, ASessionGetsTheLatestYearThatDoesNotPutItAfterToday) {
  struct Case {
    binkd::LogTime end;
    platform::LocalDateTime now;
    int year;
    int weekday;
  };
  const Case cases[] = {
      {{12, 17, 0, 2, 1}, {.year = 2026, .month = 12, .day = 17}, 2026, 4},
      {{12, 31, 23, 59, 0}, {.year = 2027, .month = 1, .day = 1}, 2026, 4},
      {{1, 2, 0, 0, 0}, {.year = 2027, .month = 1, .day = 1}, 2027, 6},  // tomorrow: another time zone
      {{3, 5, 0, 0, 0}, {.year = 2027, .month = 1, .day = 1}, 2026, 4},
      {{2, 29, 0, 0, 0}, {.year = 2024, .month = 3, .day = 1}, 2024, 4},
      {{2, 29, 0, 0, 0}, {.year = 2025, .month = 3, .day = 1, .weekday = 6}, 2025, 6},  // no such day
  };
  for (const auto& c : cases) {
    uint16_t packed = binkd::sessionYearAndWeekday(c.end, c.now);
    EXPECT_EQ(history::yearOf(packed), c.year) << c.end.month << "/" << c.end.day;
    EXPECT_EQ(history::weekdayOf(packed), c.weekday) << c.end.month << "/" << c.end.day;
  }
}

TEST(BinkdImport, ThePositionFileReadsBackAndRefusesAnythingElse) {
  binkd::LogPosition p{"/var/log/binkd/binkd", {{1, 2, 64, 0xfedcba9876543210ull}, 100}, {{3, 4, 5, 6}, 200},
                       "17 Dec 00:01:59", "24 Dec 06:25:02"};
  EXPECT_EQ(binkd::decodePosition(binkd::encodePosition(p)), p);
  // Written before the stamps were kept: read without them.
  binkd::LogPosition older = p;
  older.resumeStamp = older.doneStamp = "";
  std::string olderText = binkd::encodePosition(older);
  EXPECT_EQ(olderText.find("stamps"), std::string::npos);
  EXPECT_EQ(binkd::decodePosition(olderText), older);
  std::string text = binkd::encodePosition(p);
  for (std::string bad :
       {text.substr(0, text.size() - 1), text + "x", text.substr(1),
        std::string("TALMIR binkd log position 1\nlog x\nresume 1 2 65 0 0\ndone 1 2 3 4 5\n"),
        std::string("TALMIR binkd log position 1\nlog x\nresume 1 2 3 4 5 6\ndone 1 2 3 4 5\n"),
        olderText + "stamps 17 Dec 00:01:59\n", olderText + "stamps " + std::string(16, 'x') + "|\n"})
    EXPECT_FALSE(binkd::decodePosition(bad)) << bad;
}
