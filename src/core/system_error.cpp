#include "core/system_error.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "core/log.h"
#include "core/result_codes.h"

namespace talmir::core {

namespace {

std::mutex mutex;
std::string lastReason;

}  // namespace

std::string systemErrorText(std::string_view what, const std::string& path) {
  const int error = errno;
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

void noteSystemError(const std::string& text) {
  logProblem("+" + text);
  std::lock_guard lock(mutex);
  lastReason = text;
}

std::string failureText(int code) {
  std::lock_guard lock(mutex);
  if (code != RC_FILE_PROBLEM || lastReason.empty()) return resultMessage(code);
  return std::exchange(lastReason, std::string());
}

void clearSystemError() {
  std::lock_guard lock(mutex);
  lastReason.clear();
}

}  // namespace talmir::core
