#include "scheduler/scheduler_thread.h"

#include <chrono>
#include <cstdio>

#include "config/settings.h"
#include "core/shutdown.h"
#include "scheduler/condition.h"
#include "scheduler/schedule.h"
#include "scheduler/schedule_queue.h"

namespace talmir::scheduler {

SchedulerState schedulerState;

namespace {

constexpr int WIDE_SCREEN_COLUMNS = 100;

void storeDateTime(const platform::LocalDateTime& time) {
  std::lock_guard lock(schedulerState.dateTimeMutex);
  schedulerState.dateTime = time;
}

int64_t minuteOf(int64_t seconds) { return seconds >= 0 ? seconds / 60 : (seconds - 59) / 60; }

// Queues every schedule whose condition holds for the time its delay points at.
void evaluateSchedules(int64_t now, const platform::LocalDateTime& nowLocal,
                       const SchedulerOptions& options) {
  auto lock = lockScheduleTable();
  for (auto& schedule : scheduleTable.schedules) {
    if (schedule.flags & SCHEDULE_INACTIVE) continue;
    platform::LocalDateTime tested = nowLocal;
    if (schedule.delayMinutes != 0)
      tested = options.clock.localTime(now - int64_t{schedule.delayMinutes} * 60);
    if (!conditionMatches(schedule.condition, conditionTimeOf(tested))) continue;
    if (schedule.flags & SCHEDULE_DELAY_ONCE) {
      schedule.flags &= ~SCHEDULE_DELAY_ONCE;
      schedule.delayMinutes = 0;
    }
    queueFiring(schedule.flags & SCHEDULE_BLOCKED ? scheduleQueues.blocked : scheduleQueues.run,
                schedule);
  }
}

void advanceTimers(TickState& own, const SchedulerOptions& options) {
  own.autoscanAccumulator += options.periodMs;
  if (own.autoscanAccumulator > options.autoscanMs) {
    own.autoscanAccumulator = 0;
    schedulerState.rescanTimerDue = true;
  }
  uint32_t idle = schedulerState.idleMillis.fetch_add(options.periodMs) + options.periodMs;
  if (idle > options.screenBlankMs && !schedulerState.blankRequested && options.screenBlank)
    schedulerState.blankRequested = true;
}

void runThread(SchedulerOptions options) {
  TickState own;
  int period = static_cast<int>(options.periodMs);
  while (schedulerState.running) {
    // Reset after the wait, so that a post made just before it is never lost.
    platform::waitEventSem(schedulerState.semaphore, period);
    platform::resetEventSem(schedulerState.semaphore);
    if (!schedulerState.running) break;
    schedulerTick(own, options);
  }
}

}  // namespace

SchedulerClock systemClock() {
  return SchedulerClock{
      [] {
        using namespace std::chrono;
        return static_cast<int64_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
      },
      [](int64_t seconds) { return platform::localDateTimeFromEpoch(seconds); }};
}

ClockPlace clockPlaceFor(int rows, int cols) {
  if (cols > WIDE_SCREEN_COLUMNS) return ClockPlace{rows - 1, cols - 20, 16};
  return ClockPlace{rows - 2, cols - 20, 10};
}

std::string formatClockText(const platform::LocalDateTime& time) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d, %02d:%02d", time.day, time.month, time.year,
                time.hour, time.minute);
  return text;
}

SchedulerOptions schedulerOptionsFromSettings(int rows, int cols, std::function<void()> ticked,
                                              ClockDrawer drawClock) {
  const auto& s = config::settings;
  SchedulerOptions options;
  options.periodMs = s.flagscanMs;
  options.autoscanMs = s.autoscanMs;
  options.screenBlankMs = s.screenBlankMs;
  options.screenBlank = s.screenBlank;
  options.showTime = s.showTime;
  options.clockPlace = clockPlaceFor(rows, cols);
  options.drawClock = std::move(drawClock);
  options.ticked = std::move(ticked);
  return options;
}

platform::LocalDateTime currentDateTime() {
  if (std::optional<platform::LocalDateTime> ticked = tickDateTime()) return *ticked;
  return platform::localDateTime();
}

std::optional<platform::LocalDateTime> tickDateTime() {
  std::lock_guard lock(schedulerState.dateTimeMutex);
  return schedulerState.dateTime;
}

void schedulerTick(TickState& own, const SchedulerOptions& options) {
  // One reading serves the clock and the evaluation, so both agree on the minute.
  int64_t now = options.clock.nowSeconds();
  platform::LocalDateTime nowLocal = options.clock.localTime(now);
  if (scheduleCount() > 0 && own.lastMinute != minuteOf(now)) {
    own.lastMinute = minuteOf(now);
    if (options.showTime && options.drawClock)
      options.drawClock(options.clockPlace, formatClockText(nowLocal));
    evaluateSchedules(now, nowLocal, options);
  }
  // Published only now: the main loop looks at the run queue once per new
  // minute and must find that minute's firings there already.
  storeDateTime(nowLocal);
  ++schedulerState.ticks;
  advanceTimers(own, options);
  if (options.ticked) options.ticked();
}

void startScheduler(SchedulerOptions options) {
  if (schedulerState.thread.joinable()) return;
  platform::setDateTimeSource(tickDateTime);
  platform::resetEventSem(schedulerState.semaphore);
  schedulerState.running = true;
  schedulerState.thread = platform::startThread("scheduler", [options = std::move(options)] {
    runThread(options);
  });
  core::shutdownSteps.stopScheduler = stopScheduler;
  auto closeOthers = std::move(core::shutdownSteps.closeSemaphoresAndQueues);
  core::shutdownSteps.closeSemaphoresAndQueues = [closeOthers] {
    if (closeOthers) closeOthers();
    purgeScheduleQueues();
  };
}

void stopScheduler() {
  schedulerState.running = false;
  platform::postEventSem(schedulerState.semaphore);
  platform::joinThread(schedulerState.thread);
  platform::resetEventSem(schedulerState.semaphore);
}

}  // namespace talmir::scheduler
