#include "platform/exit_guard.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace talmir::platform {

namespace {

enum SlotState : int { SLOT_FREE = 0, SLOT_FILLING = 1, SLOT_USED = 2 };

char gPaths[GUARDED_PATHS_MAX][GUARDED_PATH_LENGTH_MAX + 1];
std::atomic<int> gSlots[GUARDED_PATHS_MAX];
std::atomic<int> gCritical{0};
volatile sig_atomic_t gPending = 0;

void onExitSignal(int sig) {
  if (detail::deferTermination(sig)) return;
  detail::removeGuardedPathsInSignal();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

int guardPath(const std::string& path) {
  if (path.empty() || path.size() > GUARDED_PATH_LENGTH_MAX) return -1;
  for (int slot = 0; slot < GUARDED_PATHS_MAX; ++slot) {
    int expected = SLOT_FREE;
    if (!gSlots[slot].compare_exchange_strong(expected, SLOT_FILLING)) continue;
    std::memcpy(gPaths[slot], path.c_str(), path.size() + 1);
    gSlots[slot].store(SLOT_USED);
    return slot;
  }
  return -1;
}

void unguardPath(int slot) {
  if (slot >= 0 && slot < GUARDED_PATHS_MAX) gSlots[slot].store(SLOT_FREE);
}

void removeGuardedPaths() {
  for (int slot = 0; slot < GUARDED_PATHS_MAX; ++slot) {
    int expected = SLOT_USED;
    if (!gSlots[slot].compare_exchange_strong(expected, SLOT_FILLING)) continue;
    ::unlink(gPaths[slot]);
    gSlots[slot].store(SLOT_FREE);
  }
}

void enterCriticalPart() { ++gCritical; }

void leaveCriticalPart() {
  if (--gCritical > 0 || gPending == 0) return;
  int sig = gPending;
  gPending = 0;
  ::raise(sig);
}

void installExitSignals() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onExitSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
  }
}

namespace detail {

bool deferTermination(int sig) {
  if (gCritical.load() <= 0 || (sig != SIGINT && sig != SIGTERM && sig != SIGHUP)) return false;
  gPending = sig;
  return true;
}

void removeGuardedPathsInSignal() {
  // A crash inside a change leaves the flags: the next run finishes the change, then removes them.
  if (gCritical.load() > 0) return;
  for (int slot = 0; slot < GUARDED_PATHS_MAX; ++slot)
    if (gSlots[slot].load() == SLOT_USED) ::unlink(gPaths[slot]);
}

}  // namespace detail

}  // namespace talmir::platform
