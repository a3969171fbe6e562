#include "platform/crash_points.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace talmir::platform {

namespace {

struct CrashPlan {
  long at = 0;  // 0: never
  bool torn = false;
};

const CrashPlan& plan() {
  static const CrashPlan chosen = [] {
    CrashPlan p;
    if (const char* at = std::getenv("TALMIR_CRASH_AT")) p.at = std::atol(at);
    if (const char* torn = std::getenv("TALMIR_CRASH_TORN")) p.torn = torn[0] == '1';
    return p;
  }();
  return chosen;
}

std::atomic<long> passed{0};
std::atomic<bool> tornPending{false};

[[noreturn]] void die() {
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);
}

// True when this point is the chosen one.
bool isChosen() {
  const CrashPlan& p = plan();
  return p.at > 0 && passed.fetch_add(1) + 1 == p.at;
}

}  // namespace

void crashPoint(FileChange) {
  if (isChosen()) die();
}

size_t crashPointForWrite(size_t size) {
  if (!isChosen()) return size;
  if (!plan().torn || size < 2) die();
  tornPending = true;
  return size / 2;
}

void crashAfterTornWrite() {
  if (tornPending) die();
}

}  // namespace talmir::platform
