// The schedule record and the schedule table. The table is shared between the
// main thread (the only one that adds, deletes or re-reads) and the scheduler
// thread (which reads conditions and clears a one-time delay when a schedule
// fires): every access to `scheduleTable.schedules` holds its mutex.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talmir::scheduler {

constexpr uint32_t SCHEDULE_INACTIVE = 0x02;
constexpr uint32_t SCHEDULE_BLOCKED = 0x04;
constexpr uint32_t SCHEDULE_DELAY_ONCE = 0x08;
constexpr uint32_t SCHEDULE_TEMPORARY = 0x10;

constexpr size_t SCHEDULE_NAME_MAX = 20;
constexpr size_t SCHEDULE_CONDITION_MAX = 255;
// The command text of one schedule: its lines with one byte each for their
// ends, plus the terminator and its end.
constexpr size_t SCHEDULE_TEXT_MAX = 65000;
constexpr std::string_view SCHEDULE_TERMINATOR = "END_XX";

struct Schedule {
  uint32_t flags = 0;
  int16_t delayMinutes = 0;  // 0: no delay
  // The command lines in order; the end of the vector is the terminator.
  std::vector<std::string> commands;
  std::string name;       // up to 20
  std::string condition;  // up to 255, kept as read or typed
  // Given by addSchedule and never given again in this run: a queued firing
  // names its schedule by id, so a deleted or re-read schedule is never run.
  uint32_t id = 0;
};

struct ScheduleTable {
  // Recursive so that a caller may hold the lock across a lookup and a
  // change made through the functions below.
  std::recursive_mutex mutex;
  std::vector<Schedule> schedules;
  uint32_t nextId = 1;
};

extern ScheduleTable scheduleTable;

using ScheduleLock = std::unique_lock<std::recursive_mutex>;
inline ScheduleLock lockScheduleTable() { return ScheduleLock(scheduleTable.mutex); }

// Appends a copy of `record` (name and condition cut to their lengths) with a
// fresh id; answers the id.
uint32_t addSchedule(Schedule record);
// Removes the record at `index`, and its firings waiting in either queue, in
// one step under the lock: no queue element outlives its schedule. An index
// outside the table does nothing.
void deleteSchedule(size_t index);
// Removes the schedule with this id the same way; false when there is none.
bool deleteScheduleById(uint32_t id);
// Empties the table and both queues.
void clearSchedules();
// Puts `schedules` in the place of the whole table and empties both queues, in
// one step: the scheduler's evaluation sees the old table or the new one.
void replaceSchedules(std::vector<Schedule> schedules);
size_t scheduleCount();
// A copy of the schedule with this id, taken under the lock.
std::optional<Schedule> findScheduleById(uint32_t id);
// A copy of the whole table, in order.
std::vector<Schedule> copySchedules();
// Runs `change` on the schedule with this id under the lock; answers what
// `change` answered, false when there is no such schedule.
bool changeSchedule(uint32_t id, const std::function<bool(Schedule&)>& change);

// "DELAYED (%02d)", "TEMP", "BLOCKED", "INACTIVE" or "ACTIVE".
std::string scheduleStateText(const Schedule& schedule);

// Appends a command line unless the text would grow beyond SCHEDULE_TEXT_MAX;
// false when the line was refused.
bool appendCommandLine(Schedule& schedule, std::string line);
// Bytes the command text takes: each line and its end, the terminator and its end.
size_t commandTextBytes(const Schedule& schedule);

// The lines the main loop runs: up to a line that begins with the terminator
// (six characters, any case).
std::vector<std::string> commandLinesToRun(const Schedule& schedule);
// The lines the event file keeps: up to a line that is the terminator (any case).
std::vector<std::string> commandLinesToWrite(const Schedule& schedule);

}  // namespace talmir::scheduler
