#include "core/run_outcome.h"

#include <atomic>

#include "core/result_codes.h"

namespace talmir::core {

namespace {

std::atomic<bool> busySkipped{false};
std::atomic<int> firstFailure{RC_OK};

}  // namespace

void noteBusySkipped() { busySkipped = true; }

void noteFailure(int code) {
  int expected = RC_OK;
  if (code != RC_OK) firstFailure.compare_exchange_strong(expected, code);
}

int runExitCode() {
  if (firstFailure != RC_OK) return firstFailure;
  return busySkipped ? RC_BUSY_SKIPPED : RC_OK;
}

void resetRunOutcome() {
  busySkipped = false;
  firstFailure = RC_OK;
}

}  // namespace talmir::core
