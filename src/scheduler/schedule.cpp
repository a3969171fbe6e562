#include "scheduler/schedule.h"

#include <cstdio>

#include "core/text.h"
#include "scheduler/schedule_queue.h"

namespace talmir::scheduler {

ScheduleTable scheduleTable;

namespace {

constexpr size_t INITIAL_ROOM = 10;

std::vector<std::string> linesUpTo(const Schedule& schedule, bool prefixOnly) {
  std::vector<std::string> lines;
  for (const auto& line : schedule.commands) {
    std::string_view head =
        prefixOnly ? std::string_view(line).substr(0, SCHEDULE_TERMINATOR.size()) : std::string_view(line);
    if (core::equalsIgnoringCase(head, SCHEDULE_TERMINATOR)) break;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

uint32_t addSchedule(Schedule record) {
  record.name = core::cutText(record.name, SCHEDULE_NAME_MAX);
  record.condition = core::cutText(record.condition, SCHEDULE_CONDITION_MAX);
  auto lock = lockScheduleTable();
  if (scheduleTable.schedules.capacity() < INITIAL_ROOM) scheduleTable.schedules.reserve(INITIAL_ROOM);
  record.id = scheduleTable.nextId++;
  scheduleTable.schedules.push_back(std::move(record));
  return scheduleTable.schedules.back().id;
}

void deleteSchedule(size_t index) {
  auto lock = lockScheduleTable();
  auto& all = scheduleTable.schedules;
  if (index >= all.size()) return;
  uint32_t id = all[index].id;
  all.erase(all.begin() + static_cast<std::ptrdiff_t>(index));
  // Under the same lock: the scheduler cannot queue it again in between.
  dropFirings(id);
}

bool deleteScheduleById(uint32_t id) {
  auto lock = lockScheduleTable();
  auto& all = scheduleTable.schedules;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].id == id) {
      deleteSchedule(i);
      return true;
    }
  }
  return false;
}

void clearSchedules() {
  auto lock = lockScheduleTable();
  scheduleTable.schedules.clear();
  purgeScheduleQueues();
}

void replaceSchedules(std::vector<Schedule> schedules) {
  auto lock = lockScheduleTable();
  clearSchedules();
  for (auto& schedule : schedules) addSchedule(std::move(schedule));
}

size_t scheduleCount() {
  auto lock = lockScheduleTable();
  return scheduleTable.schedules.size();
}

std::optional<Schedule> findScheduleById(uint32_t id) {
  auto lock = lockScheduleTable();
  for (const auto& schedule : scheduleTable.schedules)
    if (schedule.id == id) return schedule;
  return std::nullopt;
}

std::vector<Schedule> copySchedules() {
  auto lock = lockScheduleTable();
  return scheduleTable.schedules;
}

bool changeSchedule(uint32_t id, const std::function<bool(Schedule&)>& change) {
  auto lock = lockScheduleTable();
  for (auto& schedule : scheduleTable.schedules)
    if (schedule.id == id) return change(schedule);
  return false;
}

std::string scheduleStateText(const Schedule& schedule) {
  if (schedule.delayMinutes != 0) {
    char text[24];
    std::snprintf(text, sizeof text, "DELAYED (%02d)", static_cast<int>(schedule.delayMinutes));
    return text;
  }
  if (schedule.flags & SCHEDULE_TEMPORARY) return "TEMP";
  if (schedule.flags & SCHEDULE_BLOCKED) return "BLOCKED";
  if (schedule.flags & SCHEDULE_INACTIVE) return "INACTIVE";
  return "ACTIVE";
}

size_t commandTextBytes(const Schedule& schedule) {
  size_t bytes = SCHEDULE_TERMINATOR.size() + 1;
  for (const auto& line : schedule.commands) bytes += line.size() + 1;
  return bytes;
}

bool appendCommandLine(Schedule& schedule, std::string line) {
  if (commandTextBytes(schedule) + line.size() + 1 > SCHEDULE_TEXT_MAX) return false;
  schedule.commands.push_back(std::move(line));
  return true;
}

std::vector<std::string> commandLinesToRun(const Schedule& schedule) { return linesUpTo(schedule, true); }

std::vector<std::string> commandLinesToWrite(const Schedule& schedule) { return linesUpTo(schedule, false); }

}  // namespace talmir::scheduler
