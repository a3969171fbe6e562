// The event manager: the operator's list of every schedule with its condition
// and state, and per schedule a menu to switch it on and off, block and
// release it, delay it, run it at once, edit, create and delete schedules,
// and re-read or save the event file. Runs on the main thread; every change
// is made to the table at once, the file changes only on "Save Events".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "scheduler/schedule.h"

namespace talmir::scheduler {

// The list's result (0 after Escape). An empty table offers "Create new
// Event" and "Read Eventfile" until it has a schedule.
int openEventManager();

// One row of the list: "%-15s %-40s %13s" from name, condition and state; a
// condition longer than 40 characters is cut so that the state stays on an
// 80-column screen.
std::string scheduleRowText(const Schedule& schedule);

// The dialog of "Edit Event" (the schedule with this id) and "Create new
// Event" (none). True when the table changed.
bool editSchedule(std::optional<uint32_t> id);

}  // namespace talmir::scheduler
