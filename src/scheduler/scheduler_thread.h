// The scheduler thread: wakes every period, keeps the date and time, the
// forced-rescan and screen-blank timers, queues the schedules that come due
// once in every new minute, and wakes the main loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/sync.h"

namespace talmir::scheduler {

// Where the time comes from; tests put a clock of their own here.
struct SchedulerClock {
  std::function<int64_t()> nowSeconds;                        // calendar time
  std::function<platform::LocalDateTime(int64_t)> localTime;  // broken down as local time
};
SchedulerClock systemClock();

struct ClockPlace {
  int row = 0;
  int column = 0;
  int colourRole = 10;  // of the main colour set
};
// Second-last row in role 10; on screens wider than 100 columns the last row
// in role 16; always 20 columns from the right edge.
ClockPlace clockPlaceFor(int rows, int cols);
// "05.03.2000, 14:03".
std::string formatClockText(const platform::LocalDateTime& time);
// Hands the clock text on, on the scheduler thread: the application posts it
// to the thread that draws.
using ClockDrawer = std::function<void(const ClockPlace& place, const std::string& text)>;

struct SchedulerOptions {
  uint32_t periodMs = 10000;  // Settings.flagscanMs
  uint32_t autoscanMs = 60000;
  uint32_t screenBlankMs = 10000;
  bool screenBlank = false;
  bool showTime = false;
  ClockPlace clockPlace;
  ClockDrawer drawClock;                         // empty: no clock is drawn
  // After every tick, on the scheduler thread: the main loop is told (it
  // posts the tick to its queue).
  std::function<void()> ticked;
  SchedulerClock clock = systemClock();
};
SchedulerOptions schedulerOptionsFromSettings(int rows, int cols, std::function<void()> ticked,
                                              ClockDrawer drawClock = {});

// What the thread shares with the main loop. The flags are set here and
// cleared by the main loop; idleMillis is also reset there on every key.
struct SchedulerState {
  std::atomic<bool> running{false};  // schedulerRunning
  std::atomic<bool> rescanTimerDue{false};
  std::atomic<uint32_t> idleMillis{0};
  std::atomic<bool> blankRequested{false};
  std::atomic<uint32_t> ticks{0};  // grows at every tick: boxes look for due work once per tick
  platform::EventSemaphore semaphore;  // posting it ends the thread's wait early
  std::thread thread;
  std::mutex dateTimeMutex;
  std::optional<platform::LocalDateTime> dateTime;  // as last read by the thread
};

extern SchedulerState schedulerState;

// The date and time last read by the thread; the system's own before its first tick.
platform::LocalDateTime currentDateTime();
// The same, but nothing before the thread's first tick: the minute the run
// queue is looked at must be one the thread has evaluated.
std::optional<platform::LocalDateTime> tickDateTime();

// The thread's own state between ticks.
struct TickState {
  std::optional<int64_t> lastMinute;  // minute of the last evaluation, as minutes since the epoch
  uint32_t autoscanAccumulator = 0;
};

// One wake-up after the wait: read the time, evaluate the schedules in a new
// minute, advance the timers by the period, wake the main loop.
void schedulerTick(TickState& own, const SchedulerOptions& options);

// Starts the thread once, makes its readings the program's date and time,
// and registers its teardown with shutdown.
void startScheduler(SchedulerOptions options);
// Clears the run flag, ends the wait and joins the thread.
void stopScheduler();

}  // namespace talmir::scheduler
