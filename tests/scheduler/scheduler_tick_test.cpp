#include <gtest/gtest.h>

#include <set>

#include "scheduler/condition.h"
#include "scheduler_fixture.h"

namespace talmir::scheduler::testing {
namespace {

using Firings = std::vector<std::pair<int64_t, std::string>>;

class SchedulerTickTest : public SchedulerTest {};

TEST_F(SchedulerTickTest, FiresOnceInEveryMatchingMinute) {
  struct Case {
    uint32_t periodMs;
    int64_t from, to;
    const char* condition;
    size_t expected;
  } cases[] = {
      {1000, epochOf(2000, 3, 5, 0, 0, 7), epochOf(2000, 3, 7, 0, 0), "2 30 * * * *", 2},
      {10000, epochOf(2000, 3, 5, 0, 0, 3), epochOf(2000, 3, 7, 0, 0), "2 30 * * * *", 2},
      {59000, epochOf(2000, 3, 5, 0, 0, 59), epochOf(2000, 3, 7, 0, 0), "2 30 * * * *", 2},
      {60000, epochOf(2000, 3, 5, 0, 0, 59), epochOf(2000, 3, 7, 0, 0), "2 30 * * * *", 2},
      {10000, epochOf(2000, 3, 5, 9, 59, 55), epochOf(2000, 3, 5, 11, 0, 5), "* 0,15,30,45 * * * *", 5},
      // Longer periods can step over the only matching minute.
      {120000, epochOf(2000, 3, 5, 2, 29, 30), epochOf(2000, 3, 5, 2, 33), "2 30 * * * *", 0},
      // A period of exactly an hour still evaluates at every wake-up.
      {3600000, epochOf(2000, 3, 5, 2, 30, 5), epochOf(2000, 3, 5, 4, 30, 5), "* 30 * * * *", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "period " << c.periodMs << " condition " << c.condition);
    clearSchedules();
    addSchedule(makeSchedule("S", c.condition));
    TickState own;
    Firings fired = tickThrough(own, options(c.periodMs), c.from, c.to);
    EXPECT_EQ(fired.size(), c.expected);
    std::set<int64_t> minutes;
    for (const auto& [t, name] : fired) {
      EXPECT_TRUE(conditionMatches(c.condition, conditionTimeOf(utcTime(t)))) << utcTime(t).minute;
      EXPECT_TRUE(minutes.insert(t / 60).second) << "fired twice in one minute";
    }
  }
}

TEST_F(SchedulerTickTest, DefaultPeriodFiresInTheFirstTenSeconds) {
  addSchedule(makeSchedule("Nightly", "2 30 * * * *"));
  TickState own;
  Firings fired = tickThrough(own, options(), epochOf(2000, 3, 5, 2, 28, 4), epochOf(2000, 3, 5, 2, 33));
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].second, "Nightly");
  EXPECT_GE(fired[0].first, epochOf(2000, 3, 5, 2, 30, 0));
  EXPECT_LT(fired[0].first, epochOf(2000, 3, 5, 2, 30, 10));
}

TEST_F(SchedulerTickTest, DelayShiftsTheFiring) {
  uint32_t always = addSchedule(makeSchedule("Always", "2 30 * * * *", {}, 0, 15));
  uint32_t once = addSchedule(makeSchedule("Once", "2 30 * * * *", {}, SCHEDULE_DELAY_ONCE, 15));
  TickState own;
  Firings fired = tickThrough(own, options(), epochOf(2000, 3, 5, 0, 0), epochOf(2000, 3, 7, 0, 0));
  std::vector<std::pair<std::string, int>> seen;  // name, hour * 100 + minute
  for (const auto& [t, name] : fired) seen.emplace_back(name, utcTime(t).hour * 100 + utcTime(t).minute);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{
                      {"Always", 245}, {"Once", 245}, {"Once", 230}, {"Always", 245}}));
  EXPECT_EQ(scheduleStateText(*findScheduleById(always)), "DELAYED (15)");
  auto after = findScheduleById(once);
  EXPECT_EQ(after->flags, 0u);
  EXPECT_EQ(scheduleStateText(*after), "ACTIVE");
}

TEST_F(SchedulerTickTest, InactiveNeverQueuedAndBlockedOnlyOnTheBlockedQueue) {
  addSchedule(makeSchedule("Inactive", "* * * * * *", {}, SCHEDULE_INACTIVE));
  addSchedule(makeSchedule("Blocked", "* * * * * *", {}, SCHEDULE_BLOCKED));
  addSchedule(makeSchedule("Active", "* * * * * *"));
  TickState own;
  Firings fired = tickThrough(own, options(), epochOf(2000, 3, 5, 2, 0, 1), epochOf(2000, 3, 5, 2, 2, 59));
  EXPECT_EQ(fired, (Firings{{epochOf(2000, 3, 5, 2, 0, 1), "Active"},
                            {epochOf(2000, 3, 5, 2, 1, 1), "Active"},
                            {epochOf(2000, 3, 5, 2, 2, 1), "Active"}}));
  auto blocked = drain(scheduleQueues.blocked);
  ASSERT_EQ(blocked.size(), 3u);
  for (const auto& f : blocked) EXPECT_EQ(f.name, "Blocked");
}

TEST_F(SchedulerTickTest, EmptyTableStillRunsTheTimersAndWakesTheLoop) {
  platform::EventSemaphore wakeUp;
  std::vector<std::string> drawn;
  SchedulerOptions o = options();
  o.ticked = [&wakeUp] { platform::postEventSem(wakeUp); };
  o.showTime = true;
  o.drawClock = [&](const ClockPlace&, const std::string& text) { drawn.push_back(text); };
  TickState own;
  for (int tick = 1; tick <= 14; ++tick) {
    fake.now = epochOf(2000, 3, 5, 2, 0) + tick * 10;
    schedulerTick(own, o);
    EXPECT_EQ(platform::queryEventSem(wakeUp), static_cast<uint32_t>(tick));
    // The sum must exceed the interval: the seventh and the fourteenth wake-up.
    EXPECT_EQ(schedulerState.rescanTimerDue.exchange(false), tick == 7 || tick == 14) << tick;
  }
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(currentDateTime().minute, 2);
  EXPECT_EQ(currentDateTime().second, 20);
}

TEST_F(SchedulerTickTest, BlankingFollowsIdleTime) {
  for (bool blankingOn : {true, false}) {
    schedulerState.idleMillis = 0;
    schedulerState.blankRequested = false;
    SchedulerOptions o = options();
    o.screenBlank = blankingOn;
    o.screenBlankMs = 60000;
    TickState own;
    for (int tick = 1; tick <= 6; ++tick) schedulerTick(own, o);
    EXPECT_FALSE(schedulerState.blankRequested);
    schedulerState.idleMillis = 0;  // a key
    for (int tick = 1; tick <= 6; ++tick) schedulerTick(own, o);
    EXPECT_FALSE(schedulerState.blankRequested);
    schedulerTick(own, o);
    EXPECT_EQ(schedulerState.blankRequested, blankingOn);
  }
}

TEST_F(SchedulerTickTest, ClockIsDrawnOncePerMinuteAtItsPlace) {
  struct Case {
    int rows, cols;
    ClockPlace place;
  } cases[] = {{25, 80, {23, 60, 10}}, {50, 132, {49, 112, 16}}, {25, 100, {23, 80, 10}}};
  addSchedule(makeSchedule("Never", "99 99 * * * *"));
  for (const auto& c : cases) {
    std::vector<std::pair<ClockPlace, std::string>> drawn;
    SchedulerOptions o = options();
    o.showTime = true;
    o.clockPlace = clockPlaceFor(c.rows, c.cols);
    o.drawClock = [&](const ClockPlace& p, const std::string& text) { drawn.emplace_back(p, text); };
    TickState own;
    tickThrough(own, o, epochOf(2000, 3, 5, 14, 3, 0), epochOf(2000, 3, 5, 14, 4, 50));
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].first.row, c.place.row);
    EXPECT_EQ(drawn[0].first.column, c.place.column);
    EXPECT_EQ(drawn[0].first.colourRole, c.place.colourRole);
    EXPECT_EQ(drawn[0].second, "05.03.2000, 14:03");
    EXPECT_EQ(drawn[1].second, "05.03.2000, 14:04");
  }
}

}  // namespace
}  // namespace talmir::scheduler::testing
