// In-process synchronisation: event semaphores, FIFO queues and threads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace talmir::platform {

constexpr int WAIT_FOREVER = -1;

// Stays posted from the first post until a reset; every waiter is released
// while it is posted. The post count says how often it was posted since the
// last reset.
struct EventSemaphore {
  std::mutex mutex;
  std::condition_variable posted;
  uint32_t postCount = 0;
};

void postEventSem(EventSemaphore& sem);
// Returns the post count it had (0 when it was not posted).
uint32_t resetEventSem(EventSemaphore& sem);
// True when the semaphore is (or becomes) posted within timeoutMs;
// WAIT_FOREVER waits without a limit, 0 only looks.
bool waitEventSem(EventSemaphore& sem, int timeoutMs);
uint32_t queryEventSem(EventSemaphore& sem);

// A FIFO of small values (indexes, codes) between threads.
template <typename T>
struct Queue {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<T> items;
};

template <typename T>
void writeQueue(Queue<T>& q, T value) {
  {
    std::lock_guard lock(q.mutex);
    q.items.push_back(std::move(value));
  }
  q.changed.notify_all();
}

// Takes the oldest element; waits at most timeoutMs for one (WAIT_FOREVER,
// or 0 to only look).
template <typename T>
std::optional<T> readQueue(Queue<T>& q, int timeoutMs = 0) {
  std::unique_lock lock(q.mutex);
  auto ready = [&] { return !q.items.empty(); };
  if (timeoutMs < 0)
    q.changed.wait(lock, ready);
  else if (!q.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
    return std::nullopt;
  T value = std::move(q.items.front());
  q.items.pop_front();
  return value;
}

// Element `index` (0 = the oldest) without taking it.
template <typename T>
std::optional<T> peekQueue(Queue<T>& q, size_t index = 0) {
  std::lock_guard lock(q.mutex);
  if (index >= q.items.size()) return std::nullopt;
  return q.items[index];
}

template <typename T>
size_t queryQueue(Queue<T>& q) {
  std::lock_guard lock(q.mutex);
  return q.items.size();
}

template <typename T>
void purgeQueue(Queue<T>& q) {
  std::lock_guard lock(q.mutex);
  q.items.clear();
}

// A thread with a name (shown by ps and debuggers, cut to 15 characters);
// `lowPriority` lowers its scheduling priority, as for threads that only poll.
std::thread startThread(const char* name, std::function<void()> body, bool lowPriority = false);
// Joins when the thread is joinable; never from the thread itself.
void joinThread(std::thread& thread);

}  // namespace talmir::platform
