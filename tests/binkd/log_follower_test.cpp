// The follower on a log that grows, is rotated and is read by a batch
// reading meanwhile: every line reaches its mailer line, every session is
// recorded once, and a session whose process is gone leaves its line.
#include "binkd/log_follower.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "binkd/binkd_fixture.h"
#include "monitor/event_text.h"
#include "platform/clock.h"

using namespace talmir;
using namespace talmir::testing;

namespace {

struct FollowedLine {
  size_t slot;
  std::string text;  // the event in the mailer's words
};

struct Following : ::testing::Test {
  ImportPlace place;
  std::mutex mutex;
  std::vector<FollowedLine> shown;

  void start(int processCheckMs = binkd::PROCESS_CHECK_MS) {
    binkd::startLogFollower({place.setup,
                             [this](const monitor::LineEvent& event, size_t slot) {
                               std::lock_guard lock(mutex);
                               shown.push_back({slot, monitor::eventText(event.event)});
                             },
                             processCheckMs});
  }
  void TearDown() override { binkd::stopLogFollower(); }
  std::vector<FollowedLine> lines() {
    std::lock_guard lock(mutex);
    return shown;
  }
  bool wasShown(const std::string& text) {
    for (const auto& line : lines())
      if (line.text == text) return true;
    return false;
  }
  void append(const std::string& text) {
    std::ofstream out(place.setup.logPath, std::ios::app | std::ios::binary);
    out << text;
  }
};

pid_t finishedProcess() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

}  // namespace

TEST_F(Following, EveryLineReachesItsMailerLineAndEverySessionIsRecordedOnce) {
  const std::string log = readFile(binkdFixture());
  auto upTo = [&](size_t bytes) { return log.substr(0, log.rfind('\n', bytes) + 1); };
  const std::string first = upTo(30000), second = upTo(110000), third = upTo(150000);
  writeFile(place.setup.logPath, first);
  start();
  // What ended before it started is recorded at once.
  const size_t doneInFirst = doneLinesOf(first).size();
  ASSERT_GT(doneInFirst, 0u);
  EXPECT_TRUE(waitUntil([&] { return place.records().size() >= doneInFirst; }));
  for (size_t at = first.size(); at < second.size(); at += 5000)
    append(second.substr(at, std::min<size_t>(5000, second.size() - at)));
  EXPECT_TRUE(waitUntil([&] { return wasShown("Mailing (1:250/2)"); }));
  // A batch reading meanwhile, then a rotation.
  EXPECT_EQ(place.import().result, binkd::ImportResult::OK);
  append(third.substr(second.size()));
  std::filesystem::rename(place.setup.logPath, place.setup.logPath + ".1");
  writeFile(place.setup.logPath, log.substr(third.size()));
  const auto done = doneLines(binkdFixture());
  EXPECT_TRUE(waitUntil([&] { return place.records().size() >= done.size(); }));
  binkd::stopLogFollower();
  auto records = place.records();
  ASSERT_EQ(records.size(), done.size());
  for (size_t i = 0; i < done.size(); ++i)
    EXPECT_EQ(records[i].mailBytesSent + records[i].fileBytesSent, done[i].bytesSent) << describe(records[i]);

  // The screen got the sessions that were written while it followed, each on a line of its own.
  EXPECT_TRUE(wasShown("Mailing (2:5020/1.5)"));
  EXPECT_TRUE(wasShown("Incoming call at 0"));
  EXPECT_TRUE(wasShown("Connection for 00:00"));
  EXPECT_TRUE(wasShown("Mail failed 00:00"));
  std::set<size_t> slots;
  for (const auto& line : lines()) slots.insert(line.slot);
  EXPECT_EQ(slots, (std::set<size_t>{0, 1, 2, 3}));
}

TEST_F(Following, ASessionWhoseProcessIsGoneLeavesItsLine) {
  writeFile(place.setup.logPath, "");
  start(100);
  pid_t gone = finishedProcess();
  append(binkdLine(static_cast<uint32_t>(getpid()), "call to 2:450/1@fidonet") +
         binkdLine(static_cast<uint32_t>(gone), "call to 2:450/2@fidonet"));
  EXPECT_TRUE(waitUntil([&] { return wasShown("Aborted"); }));
  auto all = lines();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].text, "Mailing (2:450/2)");
  EXPECT_EQ(all[2].text, "Aborted");
  EXPECT_EQ(all[2].slot, 1u);
  // This process still runs: its session stays.
  platform::sleepMs(300);
  EXPECT_EQ(lines().size(), 3u);
}
