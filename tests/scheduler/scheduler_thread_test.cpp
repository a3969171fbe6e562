#include <gtest/gtest.h>

#include <chrono>

#include "core/shutdown.h"
#include "scheduler_fixture.h"

namespace talmir::scheduler::testing {
namespace {

class SchedulerThreadTest : public SchedulerTest {
 protected:
  void TearDown() override {
    stopScheduler();
    core::shutdownSteps = core::ShutdownSteps{};
    SchedulerTest::TearDown();
  }
};

TEST_F(SchedulerThreadTest, WakesTheLoopQueuesDueSchedulesAndStopsThroughShutdown) {
  addSchedule(makeSchedule("Every", "* * * * * *"));
  platform::EventSemaphore wakeUp;
  fake.now = epochOf(2000, 3, 5, 2, 0, 0);
  fake.stepPerReading = 20;  // three wake-ups a minute
  SchedulerOptions o = options(2);
  o.ticked = [&wakeUp] { platform::postEventSem(wakeUp); };
  startScheduler(o);
  EXPECT_TRUE(schedulerState.running);

  uint32_t wakeUps = 0;
  while (wakeUps < 9) {
    ASSERT_TRUE(platform::waitEventSem(wakeUp, 10000)) << "no wake-up";
    wakeUps += platform::resetEventSem(wakeUp);
  }
  ASSERT_TRUE(core::shutdownSteps.stopScheduler);
  ASSERT_TRUE(core::shutdownSteps.closeSemaphoresAndQueues);
  core::shutdownSteps.stopScheduler();
  EXPECT_FALSE(schedulerState.running);
  EXPECT_FALSE(schedulerState.thread.joinable());

  // Every reading moved the clock on by 20 seconds: one firing per new minute.
  int64_t readings = (fake.now - epochOf(2000, 3, 5, 2, 0, 0)) / 20;
  size_t fired = platform::queryQueue(scheduleQueues.run);
  EXPECT_GE(fired, 3u);
  EXPECT_EQ(fired, static_cast<size_t>((readings + 2) / 3));
  platform::LocalDateTime last = utcTime(fake.now - 20);
  EXPECT_EQ(currentDateTime().minute, last.minute);
  EXPECT_EQ(currentDateTime().second, last.second);

  core::shutdownSteps.closeSemaphoresAndQueues();
  EXPECT_EQ(platform::queryQueue(scheduleQueues.run), 0u);
}

TEST_F(SchedulerThreadTest, StopEndsALongWaitAtOnceAndTheThreadCanStartAgain) {
  for (int round = 0; round < 2; ++round) {
    SchedulerOptions o = options(400000);
    startScheduler(o);
    auto begin = std::chrono::steady_clock::now();
    stopScheduler();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
    EXPECT_FALSE(schedulerState.thread.joinable());
  }
}

}  // namespace
}  // namespace talmir::scheduler::testing
