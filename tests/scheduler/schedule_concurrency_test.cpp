// The event manager's changes to the table (create, delete, re-read, the
// state bits, moving blocked firings) while the scheduler thread evaluates
// every schedule at each of its ticks. The test command also runs this file
// built with ThreadSanitizer.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/shutdown.h"
#include "platform/clock.h"
#include "scheduler/event_file.h"
#include "scheduler/schedule_actions.h"
#include "scheduler/schedule_runner.h"
#include "scheduler_fixture.h"

namespace talmir::scheduler::testing {
namespace {

using talmir::testing::TempDir;
using talmir::testing::writeFile;

class ScheduleConcurrencyTest : public SchedulerTest {
 protected:
  void TearDown() override {
    stopScheduler();
    core::shutdownSteps = core::ShutdownSteps{};
    SchedulerTest::TearDown();
  }

  // Every element of both queues names a schedule of the table. Looked at
  // under the table's lock, so the thread cannot evaluate meanwhile.
  static void expectNoFiringWithoutSchedule() {
    auto lock = lockScheduleTable();
    std::set<uint32_t> ids;
    for (const auto& schedule : scheduleTable.schedules) ids.insert(schedule.id);
    for (FiringQueue* queue : {&scheduleQueues.run, &scheduleQueues.blocked}) {
      std::lock_guard queueLock(queue->mutex);
      for (const auto& firing : queue->items)
        ASSERT_TRUE(ids.count(firing.scheduleId)) << "a firing of " << firing.name << " outlived it";
    }
  }

  // One change of the event manager's kinds, picked by the round.
  void changeSomething(int round) {
    std::vector<Schedule> all = copySchedules();
    uint32_t some = all.empty() ? 0 : all[static_cast<size_t>(round) % all.size()].id;
    switch (round % 8) {
      case 0:
        addSchedule(makeSchedule("New" + std::to_string(round), "* * * * * *", {"new"},
                                 round % 16 ? SCHEDULE_BLOCKED : SCHEDULE_TEMPORARY));
        break;
      case 1:
        deleteScheduleById(some);
        break;
      case 2:
        readEventFile(dir / "events.cfg");
        break;
      case 3:
        blockSchedule(some);
        break;
      case 4:
        releaseSchedule(some, round % 16 != 4);
        break;
      case 5:
        delaySchedule(some, 1, round % 16 == 5);
        break;
      case 6:
        setScheduleInactive(some);
        clearScheduleDelay(some);
        setScheduleActive(some);
        break;
      default:
        queueScheduleNow(some);
        break;
    }
  }

  TempDir dir;
};

TEST_F(ScheduleConcurrencyTest, DeletesAndReReadsWhileTheThreadEvaluates) {
  std::string file;
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"})
    file += std::string("Schedule ") + name + " * * * * * *\n  POLL 2:240/5\nEndSchedule\n";
  writeFile(dir / "events.cfg", file);
  readEventFile(dir / "events.cfg");

  platform::EventSemaphore wakeUp;
  fake.now = epochOf(2000, 3, 5, 2, 0, 0);
  fake.stepPerReading = 60;  // a new minute at every tick: every tick evaluates
  // Ticks every millisecond while the changes below go on without waiting for
  // them, so that evaluations and changes overlap.
  SchedulerOptions o = options(1);
  o.ticked = [&wakeUp] { platform::postEventSem(wakeUp); };
  startScheduler(o);

  int ran = 0;
  uint32_t ticks = 0;
  for (int round = 0; round < 2000 || ticks < 100; ++round) {
    changeSomething(round);
    expectNoFiringWithoutSchedule();
    if (round % 8 == 7) ran += runDueSchedules([](const std::string&, core::CommandOrigin) { return 0; });
    // The blocked firings are let go now and then, or they would pile up.
    if (round % 64 == 63) purgeScheduleQueues();
    ticks += platform::resetEventSem(wakeUp);
    if (round >= 2000) platform::sleepMs(1);
    ASSERT_LT(round, 20000) << "the thread hardly ticks";
  }
  stopScheduler();
  EXPECT_GT(ran, 0);
  expectNoFiringWithoutSchedule();
}

}  // namespace
}  // namespace talmir::scheduler::testing
