// The two queues between the scheduler thread and the main thread: fired
// schedules for the main loop, and firings of blocked schedules waiting for
// the operator. An element names its schedule by id, never by address.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sync.h"
#include "scheduler/schedule.h"

namespace talmir::scheduler {

struct QueuedFiring {
  uint32_t scheduleId = 0;
  std::string name;  // as it was when the schedule fired
};

using FiringQueue = platform::Queue<QueuedFiring>;

struct ScheduleQueues {
  FiringQueue run;      // emptied by the main loop at a minute change
  FiringQueue blocked;  // emptied only by the event manager
};

extern ScheduleQueues scheduleQueues;

void queueFiring(FiringQueue& queue, const Schedule& schedule);
// The oldest element, taken without waiting; none when the queue is empty.
std::optional<QueuedFiring> takeFirstFiring(FiringQueue& queue);
// Takes out every element `match` picks, in order; the others keep their order.
// `match` runs under the queue's lock and must not take the table's lock (the
// scheduler thread takes the table's lock first, then a queue's).
std::vector<QueuedFiring> takeFirings(FiringQueue& queue,
                                      const std::function<bool(const QueuedFiring&)>& match);
void purgeScheduleQueues();
// Takes every firing of the schedule with this id out of both queues.
void dropFirings(uint32_t scheduleId);
// Takes the firings of this schedule out of the blocked-schedule queue, in
// order, and appends them to the run queue when `run` is set (else they are
// dropped); the other schedules' firings keep their order. Answers how many.
size_t releaseBlockedFirings(uint32_t scheduleId, bool run);

}  // namespace talmir::scheduler
