#include "platform/process_status.h"

#include <signal.h>

#include <cerrno>

namespace talmir::platform {

bool processRunning(long pid) {
  if (pid <= 0 || pid != static_cast<pid_t>(pid)) return false;
  // Signal 0 only asks; EPERM means it exists under another user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace talmir::platform
