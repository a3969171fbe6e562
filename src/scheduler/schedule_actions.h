// What the event manager does to one schedule, apart from its dialogs. Each
// change runs under the table's lock, as the scheduler's evaluation does, and
// names its schedule by id; a schedule gone meanwhile is left alone. The
// state bits are read when the change runs.
#pragma once

#include <cstdint>

namespace talmir::scheduler {

// Each answers true when it changed something.
bool setScheduleActive(uint32_t id);    // clears SCHEDULE_INACTIVE
bool setScheduleInactive(uint32_t id);  // sets SCHEDULE_INACTIVE
// When neither blocked nor inactive: blocks it and clears its delay.
bool blockSchedule(uint32_t id);
// When blocked: clears the block and moves the schedule's waiting firings to
// the run queue (`run`) or drops them.
bool releaseSchedule(uint32_t id, bool run);
// When neither inactive nor blocked and minutes is not 0: stores the delay;
// `once` sets SCHEDULE_DELAY_ONCE, otherwise it is cleared.
bool delaySchedule(uint32_t id, int16_t minutes, bool once);
bool clearScheduleDelay(uint32_t id);

// True when the schedule exists and is neither blocked nor inactive.
bool scheduleRunnable(uint32_t id);
// Appends a firing of the schedule to the run queue; false when it is gone.
bool queueScheduleNow(uint32_t id);

}  // namespace talmir::scheduler
