#include "history/history_file.h"
#include "history/history_writer.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "config/settings.h"
#include "core/log.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "support/history_bytes.h"
#include "support/test_support.h"

using namespace talmir;
using namespace talmir::testing;
using history::SessionRecord;

namespace {

SessionRecord session(uint16_t flags, const std::string& stamp = "05 Mar 14:03:22") {
  SessionRecord r;
  r.address = {2, 450, 16, 3, 2};
  r.mailReceived = 1;
  r.filesReceived = 2;
  r.mailSent = 3;
  r.filesSent = 4;
  r.mailBytesSent = 70000;
  r.mailBytesReceived = 80000;
  r.fileBytesSent = 1048576;
  r.fileBytesReceived = 5;
  r.duration = "05:30";
  r.timeStamp = stamp;
  r.yearAndWeekday = 2024 | 2 << 12;
  r.flags = flags;
  r.lineNumber = 3;
  r.speed = 33600;
  r.countryCode = 49;
  r.areaCode = 89;
  return r;
}

// The same session as the test writes it by hand.
SessionBytes sessionAsBytes(uint16_t flags) {
  SessionBytes s;
  s.zone = 2, s.net = 450, s.node = 16, s.point = 3, s.form = 2;
  s.mailReceived = 1, s.filesReceived = 2, s.mailSent = 3, s.filesSent = 4;
  s.mailBytesSent = 70000, s.mailBytesReceived = 80000, s.fileBytesSent = 1048576, s.fileBytesReceived = 5;
  s.duration = "05:30";
  s.flags = flags;
  s.lineNumber = 3;
  s.countryCode = 49, s.areaCode = 89;
  return s;
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

history::HistoryContents read(const std::string& path) {
  history::HistoryContents contents;
  EXPECT_EQ(history::readHistoryFile(path, contents), history::HISTORY_OK);
  return contents;
}

}  // namespace

TEST(HistoryFile, NewFileHasTheHeaderThenEveryRecordAtItsOffset) {
  TempDir dir;
  std::string path = dir / "TALMIR.HIS";
  SessionRecord out = session(history::SESSION_FLAG_OUTGOING | history::SESSION_FLAG_COMPLETE);
  SessionRecord in = session(history::SESSION_FLAG_INCOMING | history::SESSION_FLAG_SECURE);
  ASSERT_TRUE(history::appendSessionRecords(path, std::span(&out, 1)));
  ASSERT_TRUE(history::appendSessionRecords(path, std::span(&in, 1)));
  ASSERT_TRUE(history::appendSessionRecords(path, std::span(&out, 1)));

  std::string expected = historyHeaderBytes(1, 2) + sessionBytes(sessionAsBytes(OUTGOING | COMPLETE)) +
                         sessionBytes(sessionAsBytes(INCOMING | SECURE)) +
                         sessionBytes(sessionAsBytes(OUTGOING | COMPLETE));
  std::string file = readFile(path);
  EXPECT_EQ(file.size(), 28u + 3 * 84u);
  EXPECT_EQ(file, expected);

  history::HistoryContents contents = read(path);
  ASSERT_EQ(contents.count, 3u);
  EXPECT_EQ(contents.record(1), in);
}

TEST(HistoryFile, AppendStampsTheLineAndTheYearAndDayOfNow) {
  TempDir dir;
  config::settings.historyPath = dir / "TALMIR.HIS";
  writeFile(dir / "talmir.his", historyHeaderBytes(0, 0));  // found ignoring case
  SessionRecord r = session(history::SESSION_FLAG_INCOMING);
  r.lineNumber = 0;
  r.yearAndWeekday = 0;
  ASSERT_TRUE(history::appendHistoryRecord(r, 7));
  std::string file = readFile(dir / "talmir.his");
  ASSERT_EQ(file.size(), 28u + 84u);
  EXPECT_EQ(read32(file, 20), 1u);
  EXPECT_EQ(read16(file, 28 + 68), 7);
  uint16_t stamp = read16(file, 28 + 64);
  EXPECT_GE(stamp & 0x0FFF, 2024);
  EXPECT_LE(stamp >> 12, 6);
  config::settings = {};
}

TEST(HistoryFile, BadFilesShowWhatCouldBeRead) {
  TempDir dir;
  std::string path = dir / "TALMIR.HIS";
  SessionBytes unterminated;
  unterminated.duration = "12345:678";                  // fills all 8 bytes
  unterminated.timeStamp = "05 Mar 14:03:22 and more";  // fills all 16 bytes
  std::string two = sessionBytes(SessionBytes{}) + sessionBytes(unterminated);

  struct Case {
    const char* what;
    std::string bytes;
    size_t records;
  } cases[] = {
      {"empty file", "", 0},
      {"shorter than its header", historyHeaderBytes(1, 0).substr(0, 27), 0},
      {"counts far beyond the file", historyHeaderBytes(0xFFFFFFFF, 0xFFFFFFFF) + two, 2},
      {"a torn last record", historyHeaderBytes(0, 3) + two + std::string(40, 'x'), 2},
      {"more records than counted", historyHeaderBytes(1, 0) + two, 1},
  };
  for (const Case& c : cases) {
    writeFile(path, c.bytes);
    history::HistoryContents contents = read(path);
    EXPECT_EQ(contents.count, c.records) << c.what;
  }
  writeFile(path, historyHeaderBytes(0, 2) + two);
  history::HistoryContents contents = read(path);
  EXPECT_EQ(contents.record(1).duration, "12345:6");
  EXPECT_EQ(contents.record(1).timeStamp, "05 Mar 14:03:22");
}

TEST(HistoryFile, MissingFileOrDirectoryIsToldFromOtherFailures) {
  TempDir dir;
  history::HistoryContents contents;
  EXPECT_EQ(history::readHistoryFile(dir / "TALMIR.HIS", contents), history::HISTORY_MISSING);
  EXPECT_EQ(history::readHistoryFile(dir / "nodir/TALMIR.HIS", contents), history::HISTORY_MISSING);
  platform::makeDirectory(dir / "TALMIR.HIS");
  EXPECT_EQ(history::readHistoryFile(dir / "TALMIR.HIS", contents), history::HISTORY_FAILED);
}

TEST(HistoryFile, AppendAfterATornRecordOrOverclaimingHeaderKeepsRecordsAligned) {
  TempDir dir;
  std::string path = dir / "TALMIR.HIS";
  SessionRecord r = session(history::SESSION_FLAG_OUTGOING);
  // Counted 5, present 1 and a piece: the new record follows the whole one.
  writeFile(path, historyHeaderBytes(0, 5) + sessionBytes(SessionBytes{}) + std::string(30, 'x'));
  ASSERT_TRUE(history::appendSessionRecords(path, std::span(&r, 1)));
  history::HistoryContents contents = read(path);
  ASSERT_EQ(contents.count, 2u);
  EXPECT_EQ(contents.record(1), r);
  EXPECT_EQ(contents.header.outgoingCount, 6u);
}

TEST(HistoryFile, ConcurrentAppendsLoseNothing) {
  TempDir dir;
  std::string path = dir / "TALMIR.HIS";
  auto writer = [&](uint16_t flags) {
    SessionRecord r = session(flags);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(history::appendSessionRecords(path, std::span(&r, 1)));
  };
  std::thread a(writer, history::SESSION_FLAG_OUTGOING), b(writer, history::SESSION_FLAG_INCOMING);
  a.join();
  b.join();
  history::HistoryContents contents = read(path);
  EXPECT_EQ(contents.count, 100u);
  EXPECT_EQ(contents.header.incomingCount, 50u);
  EXPECT_EQ(contents.header.outgoingCount, 50u);
  EXPECT_EQ(readFile(path).size(), 28u + 100 * 84u);
}

TEST(HistoryFile, AppendWaitsForAHeldLockAndFollowsAReplacedFile) {
  TempDir dir;
  std::string path = dir / "TALMIR.HIS";
  writeFile(path, historyHeaderBytes(0, 0) + std::string("old"));
  platform::FileHandle holder;  // as a cut in another process holds it
  ASSERT_EQ(platform::openLocked(holder, path, false, false, platform::LockKind::EXCLUSIVE, 0),
            platform::LockedOpen::OPENED);
  SessionRecord r = session(history::SESSION_FLAG_OUTGOING);
  auto append =
      std::async(std::launch::async, [&] { return history::appendSessionRecords(path, std::span(&r, 1)); });
  EXPECT_EQ(append.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  // The holder puts a new file in place, then lets go.
  ASSERT_TRUE(platform::replaceFileWith(path, dir / "TALMIR.H$$", historyHeaderBytes(2, 0)));
  platform::closeFile(holder);
  ASSERT_TRUE(append.get());
  std::string file = readFile(path);
  ASSERT_EQ(file.size(), 28u + 84u);
  EXPECT_EQ(read32(file, 20), 2u);
  EXPECT_EQ(read32(file, 24), 1u);
}

// An empty history file held by another process, with the log beside it.
class HeldHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    config::settings.historyPath = dir / "TALMIR.HIS";
    core::logSettings.file = dir / "talmir.log";
    writeFile(dir / "TALMIR.HIS", historyHeaderBytes(0, 0));
    ASSERT_EQ(platform::openLocked(holder, dir / "TALMIR.HIS", false, false, platform::LockKind::EXCLUSIVE, 0),
              platform::LockedOpen::OPENED);
  }
  void TearDown() override {
    config::settings = {};
    core::logSettings = {};
  }
  TempDir dir;
  platform::FileHandle holder;
};

// A cut in another process holds the file for longer than any wait: the
// reader thread that hands over sessions goes on at once, the sessions are
// kept and written in order once the file is free, and the wait is logged once.
TEST_F(HeldHistory, SessionsEndingWhileTheFileIsHeldAreKeptAndWrittenWhenItIsFree) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(history::appendHistoryRecord(session(history::SESSION_FLAG_OUTGOING, "05 Mar 14:03:22"), 1));
  EXPECT_FALSE(history::appendHistoryRecord(session(history::SESSION_FLAG_INCOMING, "05 Mar 14:04:00"), 2));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // Longer than a lock was ever waited for.
  std::this_thread::sleep_for(std::chrono::milliseconds(history::HISTORY_RETRY_MS * 12));
  EXPECT_EQ(history::pendingHistoryRecords(), 2u);
  platform::closeFile(holder);
  ASSERT_TRUE(waitUntil([] { return history::pendingHistoryRecords() == 0; }));
  history::HistoryContents contents = read(dir / "TALMIR.HIS");
  ASSERT_EQ(contents.count, 2u);
  EXPECT_EQ(contents.record(0).timeStamp, "05 Mar 14:03:22");
  EXPECT_EQ(contents.record(1).timeStamp, "05 Mar 14:04:00");
  std::string log = readFile(dir / "talmir.log");
  EXPECT_EQ(countOf(log, "is held by another process"), 1u) << log;
  EXPECT_EQ(countOf(log, "is free again"), 1u) << log;
  // A session that ends now goes straight in.
  EXPECT_TRUE(history::appendHistoryRecord(session(history::SESSION_FLAG_INCOMING), 3));
  history::finishHistoryWrites(0);
}

// The program ends while the file is still held: the sessions it could not
// write are named in the log.
TEST_F(HeldHistory, SessionsStillKeptAtTheEndAreNamedInTheLog) {
  EXPECT_FALSE(history::appendHistoryRecord(session(history::SESSION_FLAG_OUTGOING, "05 Mar 14:03:22"), 1));
  history::finishHistoryWrites(200);
  EXPECT_EQ(history::pendingHistoryRecords(), 0u);
  std::string log = readFile(dir / "talmir.log");
  EXPECT_NE(log.find("Session not written to the history file " + dir / "TALMIR.HIS" +
                     ": 05 Mar 14:03:22 to 2:450/16.3"),
            std::string::npos)
      << log;
}
