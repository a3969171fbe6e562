#include "outbound/mail_log.h"

#include "core/log.h"
#include "core/result_codes.h"
#include "core/run_outcome.h"

namespace talmir::outbound {

std::string filesText(int count) { return std::to_string(count) + (count == 1 ? " file" : " files"); }

void logMailChange(const std::string& verb, const ftn::FtnAddress& node, const std::string& what,
                   const std::string& detail) {
  core::writeLog("+" + verb + " " + ftn::formatAddress(node) + what + ": " + detail);
}

void logNodeSkipped(const ftn::FtnAddress& node, int code) {
  core::logProblem("+Skipped " + ftn::formatAddress(node) + ": " + core::resultMessage(code));
  if (code == core::RC_NODE_BUSY)
    core::noteBusySkipped();
  else
    core::noteFailure(code);
}

std::string requestLineForLog(const std::string& line) {
  size_t bang = line.find('!');
  return bang == std::string::npos ? line : line.substr(0, bang + 1) + "***";
}

}  // namespace talmir::outbound
