#include "outbound/scanner.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <unordered_map>
#include <vector>

#include "config/settings.h"
#include "core/app_state.h"
#include "core/log.h"
#include "core/text.h"
#include "ftn/domains.h"
#include "outbound/dir_cache.h"
#include "outbound/flags.h"
#include "outbound/layout.h"
#include "outbound/node_entry.h"
#include "outbound/node_status.h"
#include "outbound/outbound_state.h"
#include "outbound/recovery.h"
#include "outbound/work_dir.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace talmir::outbound {

namespace {

// Finds a node's entry during one scan without walking the list per file.
struct ScanIndex {
  std::unordered_map<uint64_t, size_t> byAddress[3];  // by form
};

uint64_t addressKey(uint16_t zone, uint16_t net, uint16_t node, uint16_t point) {
  return (uint64_t{zone} << 48) | (uint64_t{net} << 32) | (uint64_t{node} << 16) | point;
}

bool readHex(std::string_view text, uint16_t& value) {
  unsigned parsed = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, 16);
  if (error != std::errc() || end != text.data() + text.size() || parsed > 0xFFFF) return false;
  value = static_cast<uint16_t>(parsed);
  return true;
}

bool isPointDirectoryName(std::string_view name) {
  return name.size() == 12 && hasOutboundShape(name) && core::equalsIgnoringCase(name.substr(9), "pnt");
}

bool isOfInterest(const std::string& ext) {
  if (ext.size() != 3) return false;
  std::string_view tail = std::string_view(ext).substr(1);
  return tail == "LO" || tail == "UT" || tail == "UX" || ext == "REQ" || ext == "REX" ||
         ext.compare(0, 2, "$$") == 0;
}

void showStatus(const std::string& text) {
  if (outboundState.showStatus) outboundState.showStatus(text);
}

void addFile(uint16_t zone, const std::string& dirPath, const std::string& name, uint16_t date, uint64_t size,
             const std::string& pointDir, ScanIndex& index);

// What processes that are gone left in this directory is finished first, so
// that the list shows the mail as it is meant to be. True when anything changed.
bool recoverLeftovers(const std::string& dirPath, const std::vector<platform::FileInfo>& entries) {
  bool changed = false;
  for (const auto& entry : entries) {
    if (entry.isDirectory && entry.name == WORK_DIR_NAME)
      changed = recoverWorkDir(dirPath + entry.name + "/") || changed;
    else if (entry.isRegularFile && isTransientName(entry.name))
      changed = recoverTransientName(dirPath, entry.name) || changed;
  }
  return changed;
}

size_t scanDirectory(uint16_t zone, const std::string& dirPath, const std::string& pointDir,
                     ScanIndex& index) {
  std::vector<platform::FileInfo> entries;
  if (!platform::listDirectory(dirPath, entries)) {
    // A missing directory is normal; one that exists and cannot be read hides mail.
    if (platform::pathExists(dirPath)) core::writeLog("-WARNING: cannot read directory " + dirPath);
    return 0;
  }
  if (recoverLeftovers(dirPath, entries)) {
    entries.clear();
    platform::listDirectory(dirPath, entries);
  }
  size_t examined = 0;
  for (const auto& entry : entries) {
    if (entry.name == WORK_DIR_NAME) continue;
    if (pointDir.empty() && isPointDirectoryName(entry.name)) {
      if (!entry.isDirectory) {
        core::writeLog("-" + dirPath + entry.name + " is no real directory, left alone");
        continue;
      }
      std::string inner = dirPath + entry.name + "/";
      if (scanDirectory(zone, inner, entry.name, index) == 0 && config::settings.keepClean)
        platform::removeDirectory(dirPath + entry.name);
      continue;
    }
    ++examined;
    addFile(zone, dirPath, entry.name, packedDate(entry.modifiedSeconds), entry.size, pointDir, index);
  }
  return examined;
}

void scanZoneDirectories(ScanIndex& index) {
  const std::string& parent = core::appState.outboundParent;
  std::vector<platform::FileInfo> entries;
  if (!platform::listDirectory(parent, entries)) return;
  for (const auto& entry : entries) {
    size_t dot = entry.name.find('.');
    if (dot == std::string::npos) continue;
    uint16_t zone = 0;
    if (entry.name.size() - dot - 1 != 3 || !readHex(entry.name.substr(dot + 1), zone)) continue;
    if (zone == 0) continue;
    int domain = ftn::findDomainForZone(zone, nullptr);
    if (domain < 0) continue;
    if (!core::equalsIgnoringCase(ftn::domains[domain].outboundName, entry.name.substr(0, dot))) continue;
    // A symlink here could lead the changes out of the outbound.
    if (!entry.isDirectory) {
      if (!entry.isRegularFile)
        core::writeLog("-" + parent + entry.name + " is no real directory, left alone");
      continue;
    }
    scanDirectory(zone, parent + entry.name + "/", "", index);
  }
}

void addToTotals(NodeEntry& entry, std::pair<uint32_t, uint16_t> measured) {
  uint64_t bytes = uint64_t{entry.totalSize} + measured.first;
  entry.totalSize = static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
  entry.fileCount = static_cast<uint16_t>(std::min<unsigned>(entry.fileCount + measured.second, 65535));
}

void addFile(uint16_t zone, const std::string& dirPath, const std::string& name, uint16_t date, uint64_t size,
             const std::string& pointDir, ScanIndex& index) {
  if (!hasOutboundShape(name)) return;
  std::string ext = core::toUpper(name.substr(9));
  if (!isOfInterest(ext)) return;
  char letter = ext[2] == 'X' ? 'X' : ext[0];
  std::string counterExt = ext.compare(0, 2, "$$") == 0 ? ext : std::string();

  NodeEntry probe;
  probe.zone = zone;
  const std::string& addressName = pointDir.empty() ? name : pointDir;
  readHex(std::string_view(addressName).substr(0, 4), probe.net);
  readHex(std::string_view(addressName).substr(4, 4), probe.node);
  if (!pointDir.empty()) {
    readHex(std::string_view(name).substr(4, 4), probe.point);
    probe.form = ftn::FORM_4D;
  }
  uint64_t key = addressKey(probe.zone, probe.net, probe.node, probe.point);
  int found = -1;
  auto it = index.byAddress[probe.form].find(key);
  if (it != index.byAddress[probe.form].end()) found = static_cast<int>(it->second);
  std::string path = dirPath + name;
  bool measure = core::appState.verbose && size != 0;
  if (found >= 0) {
    NodeEntry& entry = outbound::nodes[found];
    applyFlavourAt(entry, letter, true, counterExt, path);
    if (measure) addToTotals(entry, measureOutboundPath(path));
    return;
  }
  probe.date = date;
  probe.fileName = core::cutText(name, FILE_NAME_MAX);
  probe.pointDirName = core::cutText(pointDir, POINT_DIR_NAME_MAX);
  probe.fileCount = 1;
  applyFlavourAt(probe, letter, false, counterExt, path);
  if (measure) {
    auto measured = measureOutboundPath(path);
    probe.totalSize = measured.first;
    probe.fileCount = measured.second;
  }
  index.byAddress[probe.form].emplace(key, outbound::nodes.size());
  outbound::nodes.push_back(std::move(probe));
}

}  // namespace

int scanOutbound() {
  showStatus("Rescanning outbound directories...");
  if (outboundState.beforeRescan) outboundState.beforeRescan();
  outbound::nodes.clear();
  ScanIndex index;
  scanDirectory(ftn::ownAddress.zone, config::settings.outboundDir, "", index);
  scanZoneDirectories(index);
  if (config::settings.sortOutbound) {
    showStatus("Sorting...");
    sortNodeList();
  }
  ++outboundState.scans;
  if (outboundState.afterRescan) outboundState.afterRescan();
  if (outboundState.restoreStatus) outboundState.restoreStatus();
  return 0;
}

void sortNodeList() {
  std::stable_sort(
      outbound::nodes.begin(), outbound::nodes.end(), [](const NodeEntry& a, const NodeEntry& b) {
        return addressKey(a.zone, a.net, a.node, a.point) < addressKey(b.zone, b.net, b.node, b.point);
      });
}

void removeNodeEntry(size_t index) {
  if (index < outbound::nodes.size())
    outbound::nodes.erase(outbound::nodes.begin() + static_cast<long>(index));
}

int findNodeEntry(const ftn::FtnAddress& address) {
  for (size_t i = 0; i < outbound::nodes.size(); ++i)
    if (addressOf(outbound::nodes[i]) == address) return static_cast<int>(i);
  return -1;
}

uint16_t packedDate(int64_t modifiedSeconds) {
  platform::LocalDateTime t = platform::localDateTimeFromEpoch(modifiedSeconds);
  int year = std::clamp(t.year - 1980, 0, 127);
  return static_cast<uint16_t>((year << 9) | (t.month << 5) | t.day);
}

}  // namespace talmir::outbound
