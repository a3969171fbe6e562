#include "scheduler/schedule_runner.h"

#include <optional>

#include "core/log.h"
#include "core/text.h"
#include "scheduler/schedule.h"
#include "scheduler/schedule_queue.h"

namespace talmir::scheduler {

namespace {

constexpr size_t SHOWN_NAME_MAX = 18;

void runOne(const Schedule& schedule, const CommandRunner& run, const ScheduleRunHooks& hooks) {
  const uint8_t colour = hooks.logColour;
  core::writeLog("+Starting schedule: " + schedule.name + ", wait...", colour);
  if (hooks.showLastSchedule) hooks.showLastSchedule(core::cutText(schedule.name, SHOWN_NAME_MAX));
  int failed = 0;
  for (const auto& line : commandLinesToRun(schedule)) {
    int result = run(line, core::ORIGIN_EVENT);
    if (result != 0) failed = result;
  }
  std::string done = "+Schedule " + schedule.name + " complete";
  // A command that failed shows in the line that closes the schedule.
  if (failed != 0) done += " (rc = " + std::to_string(failed) + ")";
  core::writeLog(done, colour);
  if (hooks.afterSchedule) hooks.afterSchedule();
}

}  // namespace

int runDueSchedules(const CommandRunner& run, const ScheduleRunHooks& hooks) {
  int count = 0;
  while (auto firing = takeFirstFiring(scheduleQueues.run)) {
    // A copy: the commands may run for minutes and the table stays free meanwhile.
    std::optional<Schedule> schedule = findScheduleById(firing->scheduleId);
    if (!schedule) continue;
    runOne(*schedule, run, hooks);
    ++count;
    // The schedule that ran, not the first one that happens to share its name.
    if (schedule->flags & SCHEDULE_TEMPORARY) deleteScheduleById(schedule->id);
  }
  return count;
}

}  // namespace talmir::scheduler
