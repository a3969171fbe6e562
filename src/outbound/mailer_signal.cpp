#include "outbound/mailer_signal.h"

#include <string>

#include "config/settings.h"
#include "core/log.h"
#include "outbound/mailer_state.h"
#include "outbound/outbound_state.h"
#include "outbound/rescan_flag.h"
#include "platform/process_status.h"

namespace talmir::outbound {

namespace {

constexpr size_t PID_FILE_HEAD_MAX = 64;

// What keeps the signal from the mailer, or "" when it was sent.
std::string hangUpMailer(const std::string& pidFile) {
  auto head = readFileHead(pidFile, PID_FILE_HEAD_MAX);
  if (!head) return "Mailer pid file " + pidFile + " cannot be read";
  long pid = processIdIn(head->bytes);
  if (pid < 2) return "Mailer pid file " + pidFile + " holds no process id";
  std::string gone =
      "Mailer pid file " + pidFile + " names process " + std::to_string(pid) + ", which no longer runs";
  if (!writerRuns(pid, head->modifiedSeconds)) return gone;
  switch (platform::sendHangup(pid)) {
    case platform::SignalResult::SENT:
      return "";
    case platform::SignalResult::NOT_PERMITTED:
      return "Mailer process " + std::to_string(pid) + " may not be signalled by this user";
    case platform::SignalResult::NO_PROCESS:
      break;
  }
  return gone;
}

}  // namespace

bool signalMailer() {
  const std::string& pidFile = config::settings.mailerPidFile;
  if (pidFile.empty()) return false;
  std::string problem = hangUpMailer(pidFile);
  if (!problem.empty() && problem != outboundState.mailerSignalProblem)
    core::logProblem("+" + problem + ": the mailer was not told to rescan");
  outboundState.mailerSignalProblem = problem;
  return problem.empty();
}

void announceOutboundChange() {
  touchRescanFlag();
  signalMailer();
}

}  // namespace talmir::outbound
