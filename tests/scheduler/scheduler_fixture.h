// Shared pieces of the scheduler tests: a clock the test moves by hand (UTC,
// so no test depends on the machine's time zone) and a fixture that starts
// every test with an empty table, empty queues and cleared flags.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "config/settings.h"
#include "core/log.h"
#include "scheduler/schedule.h"
#include "scheduler/schedule_queue.h"
#include "scheduler/scheduler_thread.h"
#include "support/test_support.h"

namespace talmir::scheduler::testing {

inline int64_t epochOf(int year, int month, int day, int hour, int minute, int second = 0) {
  using namespace std::chrono;
  sys_days date = std::chrono::year{year} / month / day;
  return date.time_since_epoch() / std::chrono::seconds{1} + hour * 3600 + minute * 60 + second;
}

inline platform::LocalDateTime utcTime(int64_t seconds) {
  using namespace std::chrono;
  sys_seconds t{std::chrono::seconds{seconds}};
  sys_days date = floor<days>(t);
  year_month_day ymd{date};
  hh_mm_ss hms{t - date};
  platform::LocalDateTime d;
  d.year = static_cast<int>(ymd.year());
  d.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  d.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  d.hour = static_cast<int>(hms.hours().count());
  d.minute = static_cast<int>(hms.minutes().count());
  d.second = static_cast<int>(hms.seconds().count());
  d.weekday = static_cast<int>(weekday{date}.c_encoding());
  return d;
}

struct FakeClock {
  std::atomic<int64_t> now{0};
  std::atomic<int64_t> stepPerReading{0};  // added after every reading (for the thread test)

  SchedulerClock clock() {
    return SchedulerClock{[this] { return now.fetch_add(stepPerReading); }, utcTime};
  }
};

inline std::vector<QueuedFiring> drain(FiringQueue& queue) {
  std::vector<QueuedFiring> all;
  while (auto firing = takeFirstFiring(queue)) all.push_back(*firing);
  return all;
}

inline Schedule makeSchedule(std::string name, std::string condition, std::vector<std::string> commands = {},
                             uint32_t flags = 0, int16_t delay = 0) {
  Schedule s;
  s.name = std::move(name);
  s.condition = std::move(condition);
  s.commands = std::move(commands);
  s.flags = flags;
  s.delayMinutes = delay;
  return s;
}

// An empty table, empty queues and cleared flags.
inline void resetSchedulerState() {
  clearSchedules();
  purgeScheduleQueues();
  schedulerState.rescanTimerDue = false;
  schedulerState.blankRequested = false;
  schedulerState.idleMillis = 0;
  std::lock_guard lock(schedulerState.dateTimeMutex);
  schedulerState.dateTime.reset();
}

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { resetSchedulerState(); }
  void TearDown() override {
    resetSchedulerState();
    core::logSettings.file.clear();
  }

  // Options for ticks driven by hand with the fake clock.
  SchedulerOptions options(uint32_t periodMs = 10000) {
    SchedulerOptions o;
    o.periodMs = periodMs;
    o.clock = fake.clock();
    return o;
  }

  // Ticks every period from `from` up to and including `to`; answers the run
  // queue's new firings with the time of the tick that queued them.
  std::vector<std::pair<int64_t, std::string>> tickThrough(TickState& own, const SchedulerOptions& o,
                                                           int64_t from, int64_t to) {
    std::vector<std::pair<int64_t, std::string>> fired;
    for (int64_t t = from; t <= to; t += o.periodMs / 1000) {
      fake.now = t;
      schedulerTick(own, o);
      for (auto& f : drain(scheduleQueues.run)) fired.emplace_back(t, f.name);
    }
    return fired;
  }

  FakeClock fake;
};

}  // namespace talmir::scheduler::testing
