#include "platform/sync.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace talmir::platform {

void postEventSem(EventSemaphore& sem) {
  {
    std::lock_guard lock(sem.mutex);
    ++sem.postCount;
  }
  sem.posted.notify_all();
}

uint32_t resetEventSem(EventSemaphore& sem) {
  std::lock_guard lock(sem.mutex);
  uint32_t count = sem.postCount;
  sem.postCount = 0;
  return count;
}

bool waitEventSem(EventSemaphore& sem, int timeoutMs) {
  std::unique_lock lock(sem.mutex);
  auto isPosted = [&] { return sem.postCount > 0; };
  if (timeoutMs < 0) {
    sem.posted.wait(lock, isPosted);
    return true;
  }
  return sem.posted.wait_for(lock, std::chrono::milliseconds(timeoutMs), isPosted);
}

uint32_t queryEventSem(EventSemaphore& sem) {
  std::lock_guard lock(sem.mutex);
  return sem.postCount;
}

std::thread startThread(const char* name, std::function<void()> body, bool lowPriority) {
  std::string threadName = std::string(name ? name : "").substr(0, 15);
  return std::thread([threadName, lowPriority, body = std::move(body)] {
    pthread_setname_np(pthread_self(), threadName.c_str());
    if (lowPriority) {
      // Linux keeps a nice value per thread; failure only leaves the priority as it was.
      pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
      (void)setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 10);
    }
    body();
  });
}

void joinThread(std::thread& thread) {
  if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}

}  // namespace talmir::platform
