#include "outbound/rescan_flag.h"

#include <string>

#include "config/settings.h"
#include "core/log.h"
#include "outbound/outbound_state.h"
#include "platform/clock.h"
#include "platform/file_handle.h"
#include "platform/files.h"

namespace talmir::outbound {

namespace {

constexpr const char* TOUCH_WARNING =
    "WARNING: Could not update the rescanflag|It's either missing or misconfigured";
constexpr int UNREADABLE_FLAG_RETRIES = 10;

bool sameTime(const platform::PathStatus& a, int64_t seconds, int64_t nanoseconds) {
  return a.modifiedSeconds == seconds && a.modifiedNanoseconds == nanoseconds;
}

// One open, write, truncate and close; true when the flag's time moved on.
bool touchOnce(const std::string& path) {
  platform::FileHandle file;
  auto mode =
      config::settings.binkleyMode ? platform::OpenMode::WRITE_CREATE : platform::OpenMode::WRITE_EXISTING;
  if (!platform::openFile(file, path, mode) || !platform::lockExclusiveNoWait(file)) return false;
  int64_t seconds = 0, nanoseconds = 0;
  bool known = platform::modificationTime(file, seconds, nanoseconds);
  const char zeros[4] = {0, 0, 0, 0};
  platform::writeAt(file, 0, zeros, sizeof zeros);
  platform::truncateFile(file, 0);
  platform::closeFile(file);
  platform::PathStatus after = platform::pathStatus(path);
  return after.outcome == platform::StatOutcome::FOUND && (!known || !sameTime(after, seconds, nanoseconds));
}

void showStatus(const std::string& text) {
  if (outboundState.showStatus) outboundState.showStatus(text);
}

void restoreStatus() {
  if (outboundState.restoreStatus) outboundState.restoreStatus();
}

RescanFlagStatus statusFrom(const platform::PathStatus& path) {
  RescanFlagStatus status;
  status.exists = path.outcome == platform::StatOutcome::FOUND;
  status.modifiedSeconds = path.modifiedSeconds;
  status.modifiedNanoseconds = path.modifiedNanoseconds;
  return status;
}

// In the mailer's own mode a missing flag is waited for; false when it did
// not come back (then reported once).
bool waitForFlag(const std::string& path, platform::PathStatus& seen) {
  if (outboundState.flagWarned) return false;
  showStatus("Waiting for rescanflag to re-appear... (approx. 60 sec)");
  for (int waits = 1; waits <= outboundState.missingFlagWaits + 1; ++waits) {
    platform::sleepMs(outboundState.missingFlagWaitMs);
    seen = platform::pathStatus(path);
    if (seen.outcome == platform::StatOutcome::FOUND) {
      restoreStatus();
      return true;
    }
  }
  core::logProblem("+WARNING: possible problem with the rescanflag");
  outboundState.flagWarned = true;
  restoreStatus();
  return false;
}

}  // namespace

RescanFlagStatus readRescanFlagStatus() {
  return statusFrom(platform::pathStatus(config::settings.rescanFlagFile));
}

bool touchRescanFlag() {
  const std::string& path = config::settings.rescanFlagFile;
  if (path.empty()) return false;
  if (!config::settings.binkleyMode && !platform::pathExists(path)) {
    core::writeLog(std::string("~") + TOUCH_WARNING);
    return false;
  }
  for (int attempt = 0; attempt <= outboundState.touchRetries; ++attempt) {
    if (touchOnce(path)) return true;
    platform::sleepMs(outboundState.touchRetryMs);
  }
  core::logProblem(std::string("+") + TOUCH_WARNING);
  return false;
}

int rescanFlagChanged(RescanFlagStatus& status) {
  status = RescanFlagStatus{};
  const std::string& path = config::settings.rescanFlagFile;
  if (path.empty()) return 0;
  platform::PathStatus seen = platform::pathStatus(path);
  for (int retry = 0; seen.outcome == platform::StatOutcome::FAILED; ++retry) {
    if (retry == UNREADABLE_FLAG_RETRIES) {
      if (!outboundState.flagWarned) core::logProblem("+WARNING: possible problem with the rescanflag");
      outboundState.flagWarned = true;
      return 0;
    }
    platform::sleepMs(outboundState.touchRetryMs);
    seen = platform::pathStatus(path);
  }
  if (seen.outcome == platform::StatOutcome::MISSING) {
    if (config::settings.binkleyMode || !waitForFlag(path, seen)) return 0;
  }
  outboundState.flagWarned = false;
  status = statusFrom(seen);
  bool changed = !outboundState.flagTimeKnown ||
                 !sameTime(seen, outboundState.flagSeconds, outboundState.flagNanoseconds);
  return changed ? 1 : 0;
}

void rememberRescanFlagTime(const RescanFlagStatus& status) {
  outboundState.flagTimeKnown = status.exists;
  outboundState.flagSeconds = status.modifiedSeconds;
  outboundState.flagNanoseconds = status.modifiedNanoseconds;
}

}  // namespace talmir::outbound
