#include "platform/leftovers.h"

#include "platform/files.h"
#include "platform/process_status.h"
#include "platform/safe_files.h"

namespace talmir::platform {

long idAfterMarker(std::string_view name, std::string_view marker) {
  const size_t at = name.rfind(marker);
  if (at == std::string_view::npos || at == 0) return 0;
  const std::string_view digits = name.substr(at + marker.size());
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return 0;
  long id = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    id = id * 10 + (c - '0');
  }
  return id;
}

long makerOfOutboundTemporary(std::string_view name) {
  if (long pid = idAfterMarker(name, PACKET_REWRITE_MARK)) return pid;
  const std::string_view extension = BUNDLE_REPACK_EXTENSION;
  if (name.size() != 8 + extension.size() || name.substr(8) != extension) return 0;
  long pid = 0;
  for (char c : name.substr(0, 8)) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return 0;
    pid = pid * 16 + digit;
  }
  return pid;
}

std::vector<std::string> removeLeftovers(const std::string& dir,
                                         const std::function<long(std::string_view name)>& makerOf) {
  std::vector<std::string> candidates, removed;
  visitEntryNames(dir, [&](std::string_view name, bool, bool isRegular) {
    if (isRegular && makerOf(name) > 0) candidates.emplace_back(name);
  });
  const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  for (const std::string& name : candidates) {
    if (processRunning(makerOf(name))) continue;
    // Looked at again by name: what is there now must still be a plain file.
    if (entryStatus(prefix + name).kind != EntryKind::REGULAR) continue;
    if (removeName(prefix + name) == FsResult::OK) removed.push_back(name);
  }
  return removed;
}

}  // namespace talmir::platform
