#include "platform/process_status.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace talmir::platform {

namespace {

// When the machine started, in seconds since the epoch ("btime" of /proc/stat).
int64_t bootTime() {
  std::ifstream in("/proc/stat");
  std::string word;
  while (in >> word)
    if (word == "btime" && in >> word) return std::strtoll(word.c_str(), nullptr, 10);
  return 0;
}

}  // namespace

std::string firstLineOf(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

bool processRunning(long pid) {
  if (pid <= 0 || pid != static_cast<pid_t>(pid)) return false;
  // Signal 0 only asks; EPERM means it exists under another user.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // A process that has ended but was not reaped (its parent died first and
  // nobody waits for orphans) still answers; it runs no more.
  std::string stat = firstLineOf("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
  return state != 'Z' && state != 'X';
}

std::string processStartTicks(long pid) {
  std::string stat = firstLineOf("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');  // the command name may hold blanks
  if (close == std::string::npos || close + 2 > stat.size()) return "";
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22) return field;
  return "";
}

ProcessLook lookAtProcess(long pid) {
  ProcessLook look;
  if (pid < 2) return look;
  look.runs = processRunning(pid);
  if (!look.runs) return look;
  std::string ticks = processStartTicks(pid);
  long perSecond = ::sysconf(_SC_CLK_TCK);
  int64_t boot = bootTime();
  if (!ticks.empty() && perSecond > 0 && boot > 0)
    look.startedAt = boot + std::strtoll(ticks.c_str(), nullptr, 10) / perSecond;
  return look;
}

SignalResult sendHangup(long pid) {
  if (pid < 2) return SignalResult::NO_PROCESS;
  if (::kill(static_cast<pid_t>(pid), SIGHUP) == 0) return SignalResult::SENT;
  return errno == EPERM ? SignalResult::NOT_PERMITTED : SignalResult::NO_PROCESS;
}

}  // namespace talmir::platform
