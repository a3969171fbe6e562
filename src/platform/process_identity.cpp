#include "platform/process_identity.h"

#include <unistd.h>

#include <cctype>
#include <vector>

#include "platform/process_status.h"

namespace talmir::platform {

namespace {

std::string bootId() {
  std::string id = firstLineOf("/proc/sys/kernel/random/boot_id");
  std::string kept;
  for (char c : id)
    if (std::isxdigit(static_cast<unsigned char>(c)) && kept.size() < 8) kept += c;
  return kept.empty() ? "0" : kept;
}

std::string hostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return "localhost";
  std::string host;
  for (const char* c = name; *c; ++c) host += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '-';
  return host;
}

std::vector<std::string> splitToken(const std::string& token) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    size_t dash = token.find('-', start);
    if (dash == std::string::npos) return {};
    parts.push_back(token.substr(start, dash - start));
    start = dash + 1;
  }
  parts.push_back(token.substr(start));
  for (const auto& part : parts)
    if (part.empty()) return {};
  return parts;
}

bool allDigits(const std::string& text) {
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return !text.empty() && text.size() < 19;
}

}  // namespace

const std::string& processToken() {
  // Worked out again in a forked child, which is another process.
  static std::string token;
  static long madeBy = 0;
  long pid = static_cast<long>(::getpid());
  if (madeBy != pid) {
    std::string start = processStartTicks(pid);
    token = std::to_string(pid) + "-" + (start.empty() ? "0" : start) + "-" + bootId() + "-" + hostName();
    madeBy = pid;
  }
  return token;
}

TokenOwner ownerOfToken(const std::string& token) {
  std::vector<std::string> parts = splitToken(token);
  if (parts.size() != 4 || !allDigits(parts[0]) || !allDigits(parts[1])) return TokenOwner::INVALID;
  if (token == processToken()) return TokenOwner::SELF;
  std::vector<std::string> own = splitToken(processToken());
  if (parts[3] != own[3]) return TokenOwner::RUNNING;  // another host: its processes are not ours to judge
  if (parts[2] != own[2]) return TokenOwner::GONE;     // made before this machine last started
  return processStartTicks(std::stol(parts[0])) == parts[1] ? TokenOwner::RUNNING : TokenOwner::GONE;
}

}  // namespace talmir::platform
