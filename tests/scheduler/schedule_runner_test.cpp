#include "scheduler/schedule_runner.h"

#include <gtest/gtest.h>

#include "core/app_state.h"
#include "core/log.h"
#include "scheduler/event_file.h"
#include "scheduler_fixture.h"

namespace talmir::scheduler::testing {
namespace {

using talmir::testing::readLines;
using talmir::testing::stripLogTime;
using talmir::testing::TempDir;
using talmir::testing::writeFile;
using Lines = std::vector<std::string>;

class ScheduleRunnerTest : public SchedulerTest {
 protected:
  void SetUp() override {
    SchedulerTest::SetUp();
    core::logSettings.file = dir / "talmir.log";
  }

  // Lets the scheduler thread's evaluation queue what is due at 02:30.
  void fireAt0230() {
    fake.now = epochOf(2000, 3, 5, 2, 30, 4);
    TickState own;
    schedulerTick(own, options());
  }

  int runRecorded() {
    return runDueSchedules([this](const std::string& line, core::CommandOrigin origin) {
      ran.push_back(line);
      EXPECT_EQ(origin, core::ORIGIN_EVENT);
      return 0;
    });
  }

  Lines logLines() {
    Lines out;
    for (const auto& line : readLines(dir / "talmir.log")) out.push_back(stripLogTime(line));
    return out;
  }

  TempDir dir;
  Lines ran;
};

TEST_F(ScheduleRunnerTest, RunsDueSchedulesInQueueOrderFramedByLogLines) {
  addSchedule(makeSchedule("First", "2 30 * * * *", {"POLL 2:240/5", "end_xx", "never"}));
  addSchedule(makeSchedule("Later", "3 30 * * * *", {"not due"}));
  addSchedule(makeSchedule("A-name-of-twenty-ch", "2 30 * * * *", {"TOUCH x"}));
  fireAt0230();
  Lines shown;
  int after = 0;
  int count = runDueSchedules(
      [this](const std::string& line, core::CommandOrigin) {
        ran.push_back(line);
        return 0;
      },
      {[&](const std::string& name) { shown.push_back(name); }, [&] { ++after; }});
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ran, (Lines{"POLL 2:240/5", "TOUCH x"}));
  EXPECT_EQ(shown, (Lines{"First", "A-name-of-twenty-c"}));
  EXPECT_EQ(after, 2);
  EXPECT_EQ(logLines(), (Lines{"+ Starting schedule: First, wait...", "+ Schedule First complete",
                               "+ Starting schedule: A-name-of-twenty-ch, wait...",
                               "+ Schedule A-name-of-twenty-ch complete"}));
  EXPECT_EQ(platform::queryQueue(scheduleQueues.run), 0u);
  EXPECT_EQ(scheduleCount(), 3u);
}

TEST_F(ScheduleRunnerTest, ClosingLineNamesTheResultOfAFailedCommand) {
  addSchedule(makeSchedule("Failing", "2 30 * * * *", {"fails", "works", "fails too", "works"}));
  addSchedule(makeSchedule("Fine", "2 30 * * * *", {"works"}));
  fireAt0230();
  runDueSchedules([](const std::string& line, core::CommandOrigin) {
    if (line == "fails") return 127;
    return line == "fails too" ? 7 : 0;
  });
  EXPECT_EQ(logLines(), (Lines{"+ Starting schedule: Failing, wait...", "+ Schedule Failing complete (rc = 7)",
                               "+ Starting schedule: Fine, wait...", "+ Schedule Fine complete"}));
}

TEST_F(ScheduleRunnerTest, FramingLinesReachTheOverviewInTheHooksColour) {
  addSchedule(makeSchedule("Nightly", "2 30 * * * *", {"works"}));
  fireAt0230();
  std::vector<uint8_t> colours;
  const bool batch = core::appState.batchMode;
  core::appState.batchMode = false;
  core::setOverviewSink([&](const std::string&, uint8_t colour) { colours.push_back(colour); });
  ScheduleRunHooks hooks;
  hooks.logColour = 0x1B;
  runDueSchedules([](const std::string&, core::CommandOrigin) { return 0; }, hooks);
  core::setOverviewSink({});
  core::appState.batchMode = batch;
  EXPECT_EQ(colours, (std::vector<uint8_t>{0x1B, 0x1B}));
}

TEST_F(ScheduleRunnerTest, TemporaryScheduleIsDeletedAfterItsRun) {
  uint32_t permanent = addSchedule(makeSchedule("Poll", "4 0 * * * *", {"permanent"}));
  uint32_t temporary = addSchedule(makeSchedule("Poll", "2 30 * * * *", {"once"}, SCHEDULE_TEMPORARY));
  fireAt0230();
  EXPECT_EQ(runRecorded(), 1);
  EXPECT_EQ(ran, (Lines{"once"}));
  EXPECT_FALSE(findScheduleById(temporary));
  // The one that ran goes, not an earlier schedule of the same name.
  EXPECT_TRUE(findScheduleById(permanent));
  fireAt0230();
  EXPECT_EQ(platform::queryQueue(scheduleQueues.run), 0u);
}

TEST_F(ScheduleRunnerTest, RemovedSchedulesAreNeverRunFromTheQueue) {
  addSchedule(makeSchedule("Deleted", "2 30 * * * *", {"deleted"}));
  addSchedule(makeSchedule("Kept", "2 30 * * * *", {"kept"}));
  fireAt0230();
  fireAt0230();  // a second firing of each waits too
  deleteSchedule(0);
  EXPECT_EQ(runRecorded(), 2);
  EXPECT_EQ(ran, (Lines{"kept", "kept"}));

  // Re-reading the file replaces every schedule, even one of the same name.
  ran.clear();
  fireAt0230();
  writeFile(dir / "events.cfg", "Schedule Kept 2 30 * * * *\n  from the file\nEndSchedule\n");
  readEventFile(dir / "events.cfg");
  EXPECT_EQ(runRecorded(), 0);
  EXPECT_TRUE(ran.empty());
  fireAt0230();
  EXPECT_EQ(runRecorded(), 1);
  EXPECT_EQ(ran, (Lines{"from the file"}));
}

TEST_F(ScheduleRunnerTest, BlockedFiringsCanBeTakenByScheduleKeepingTheRestInOrder) {
  addSchedule(makeSchedule("A", "* * * * * *", {}, SCHEDULE_BLOCKED));
  addSchedule(makeSchedule("B", "* * * * * *", {}, SCHEDULE_BLOCKED));
  TickState own;
  tickThrough(own, options(), epochOf(2000, 3, 5, 2, 0, 1), epochOf(2000, 3, 5, 2, 2, 1));
  auto taken = takeFirings(scheduleQueues.blocked, [](const QueuedFiring& f) { return f.name == "A"; });
  EXPECT_EQ(taken.size(), 3u);
  auto rest = drain(scheduleQueues.blocked);
  ASSERT_EQ(rest.size(), 3u);
  for (const auto& f : rest) EXPECT_EQ(f.name, "B");
}

}  // namespace
}  // namespace talmir::scheduler::testing
