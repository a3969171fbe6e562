// The main loop's side of the run queue: running the schedules that came due.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/app_state.h"

namespace talmir::scheduler {

// The executor of one command line (the command runner in the program); it
// answers the line's result, 0 when it succeeded.
using CommandRunner = std::function<int(const std::string& line, core::CommandOrigin origin)>;

struct ScheduleRunHooks {
  // The name (at most 18 characters) for the statistics box's last schedule.
  std::function<void(const std::string& name)> showLastSchedule;
  // After each schedule: the loop's rescan-flag and redraw handling.
  std::function<void()> afterSchedule;
  // The colour of the two log lines that frame a schedule; 0 as for any log line.
  uint8_t logColour = 0;
};

// Called by the main loop when the minute of currentDateTime has changed.
// Runs every firing waiting on the run queue, oldest first, each command line
// with ORIGIN_EVENT, framed by the two log lines (the closing one names the
// result of the last command that answered other than 0); a temporary schedule is
// deleted after its run. A firing whose schedule no longer exists (deleted or
// re-read since) is dropped. Answers the number of schedules run.
int runDueSchedules(const CommandRunner& run, const ScheduleRunHooks& hooks = {});

}  // namespace talmir::scheduler
