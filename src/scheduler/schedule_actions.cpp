#include "scheduler/schedule_actions.h"

#include "scheduler/schedule.h"
#include "scheduler/schedule_queue.h"

namespace talmir::scheduler {

namespace {

bool has(const Schedule& s, uint32_t bits) { return (s.flags & bits) != 0; }

}  // namespace

bool setScheduleActive(uint32_t id) {
  return changeSchedule(id, [](Schedule& s) {
    if (!has(s, SCHEDULE_INACTIVE)) return false;
    s.flags &= ~SCHEDULE_INACTIVE;
    return true;
  });
}

bool setScheduleInactive(uint32_t id) {
  return changeSchedule(id, [](Schedule& s) {
    if (has(s, SCHEDULE_INACTIVE)) return false;
    s.flags |= SCHEDULE_INACTIVE;
    return true;
  });
}

bool blockSchedule(uint32_t id) {
  return changeSchedule(id, [](Schedule& s) {
    if (has(s, SCHEDULE_BLOCKED | SCHEDULE_INACTIVE)) return false;
    s.flags = (s.flags | SCHEDULE_BLOCKED) & ~SCHEDULE_DELAY_ONCE;
    s.delayMinutes = 0;
    return true;
  });
}

bool releaseSchedule(uint32_t id, bool run) {
  // The table's lock stays held while the firings move, so the scheduler
  // cannot park a new one behind the operator's back in between.
  return changeSchedule(id, [run](Schedule& s) {
    if (!has(s, SCHEDULE_BLOCKED)) return false;
    s.flags &= ~SCHEDULE_BLOCKED;
    releaseBlockedFirings(s.id, run);
    return true;
  });
}

bool delaySchedule(uint32_t id, int16_t minutes, bool once) {
  return changeSchedule(id, [minutes, once](Schedule& s) {
    if (minutes == 0 || has(s, SCHEDULE_INACTIVE | SCHEDULE_BLOCKED)) return false;
    s.delayMinutes = minutes;
    // A delay asked for always is no longer a one-time delay from before.
    s.flags = once ? s.flags | SCHEDULE_DELAY_ONCE : s.flags & ~SCHEDULE_DELAY_ONCE;
    return true;
  });
}

bool clearScheduleDelay(uint32_t id) {
  return changeSchedule(id, [](Schedule& s) {
    if (s.delayMinutes == 0 && !has(s, SCHEDULE_DELAY_ONCE)) return false;
    s.delayMinutes = 0;
    s.flags &= ~SCHEDULE_DELAY_ONCE;
    return true;
  });
}

bool scheduleRunnable(uint32_t id) {
  return changeSchedule(id, [](Schedule& s) { return !has(s, SCHEDULE_BLOCKED | SCHEDULE_INACTIVE); });
}

bool queueScheduleNow(uint32_t id) {
  return changeSchedule(id, [](Schedule& s) {
    queueFiring(scheduleQueues.run, s);
    return true;
  });
}

}  // namespace talmir::scheduler
