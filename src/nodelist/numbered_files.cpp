#include "nodelist/numbered_files.h"

#include "config/settings.h"
#include "core/text.h"
#include "ftn/domains.h"
#include "platform/files.h"

namespace talmir::nodelist {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int fileNumber(const std::string& name, const std::string& base, const std::string& kind) {
  const size_t n = base.size() + 1 + kind.size();
  if (name.size() != n + 2 || !core::equalsIgnoringCase(name.substr(0, n), base + "." + kind)) return -1;
  if (!isDigit(name[n]) || !isDigit(name[n + 1])) return -1;
  return (name[n] - '0') * 10 + (name[n + 1] - '0');
}

std::vector<NumberedFile> numberedFiles(const std::string& dir, const std::string& base,
                                        const std::string& kind) {
  std::vector<NumberedFile> found;
  std::vector<platform::EntryName> entries;
  if (base.empty() || !platform::listEntryNames(dir.empty() ? "." : dir, entries)) return found;
  for (const auto& entry : entries) {
    if (!entry.isRegularFile) continue;
    const int number = fileNumber(entry.name, base, kind);
    if (number >= 0) found.push_back({entry.name, number});
  }
  return found;
}

std::string newestNumberedFile(const std::string& dir, const std::string& base, const std::string& kind) {
  const NumberedFile* newest = nullptr;
  const auto files = numberedFiles(dir, base, kind);
  for (const auto& file : files)
    if (!newest || file.number > newest->number) newest = &file;
  if (!newest) return std::string();
  if (dir.empty()) return newest->name;
  return dir + (dir.back() == '/' ? "" : "/") + newest->name;
}

bool zoneHasNodelist(uint16_t zone) {
  return config::settings.nodelistEnabled && ftn::findDomainForZone(zone, nullptr) >= 0;
}

std::string newestDomainFile(uint16_t zone, const std::string& kind) {
  if (!zoneHasNodelist(zone)) return std::string();
  const int domain = ftn::findDomainForZone(zone, nullptr);
  return newestNumberedFile(config::settings.nodelistDir, ftn::domains[size_t(domain)].nodelistName, kind);
}

}  // namespace talmir::nodelist
