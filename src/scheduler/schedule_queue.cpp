#include "scheduler/schedule_queue.h"

namespace talmir::scheduler {

ScheduleQueues scheduleQueues;

void queueFiring(FiringQueue& queue, const Schedule& schedule) {
  platform::writeQueue(queue, QueuedFiring{schedule.id, schedule.name});
}

std::optional<QueuedFiring> takeFirstFiring(FiringQueue& queue) {
  std::lock_guard lock(queue.mutex);
  if (queue.items.empty()) return std::nullopt;
  QueuedFiring first = std::move(queue.items.front());
  queue.items.pop_front();
  return first;
}

std::vector<QueuedFiring> takeFirings(FiringQueue& queue,
                                      const std::function<bool(const QueuedFiring&)>& match) {
  std::vector<QueuedFiring> taken;
  std::lock_guard lock(queue.mutex);
  auto& items = queue.items;
  for (auto it = items.begin(); it != items.end();) {
    if (match(*it)) {
      taken.push_back(std::move(*it));
      it = items.erase(it);
    } else {
      ++it;
    }
  }
  return taken;
}

namespace {

std::function<bool(const QueuedFiring&)> firingOf(uint32_t scheduleId) {
  return [scheduleId](const QueuedFiring& firing) { return firing.scheduleId == scheduleId; };
}

}  // namespace

void dropFirings(uint32_t scheduleId) {
  takeFirings(scheduleQueues.run, firingOf(scheduleId));
  takeFirings(scheduleQueues.blocked, firingOf(scheduleId));
}

size_t releaseBlockedFirings(uint32_t scheduleId, bool run) {
  std::vector<QueuedFiring> taken = takeFirings(scheduleQueues.blocked, firingOf(scheduleId));
  if (run)
    for (auto& firing : taken) platform::writeQueue(scheduleQueues.run, std::move(firing));
  return taken.size();
}

void purgeScheduleQueues() {
  platform::purgeQueue(scheduleQueues.run);
  platform::purgeQueue(scheduleQueues.blocked);
}

}  // namespace talmir::scheduler
