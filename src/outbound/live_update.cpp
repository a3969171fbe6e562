#include "outbound/live_update.h"

#include <algorithm>

#include "config/settings.h"
#include "core/app_state.h"
#include "core/text.h"
#include "outbound/dir_cache.h"
#include "outbound/layout.h"
#include "outbound/node_entry.h"
#include "outbound/outbound_state.h"
#include "outbound/scanner.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

namespace {

// A node of the list by address key and form.
struct NodeId {
  uint64_t key = 0;
  uint16_t form = 0;
  auto operator<=>(const NodeId&) const = default;
};

NodeId idOf(const NodeEntry& e) {
  return {uint64_t{e.zone} << 48 | uint64_t{e.net} << 32 | uint64_t{e.node} << 16 | e.point, e.form};
}

struct Update {
  std::vector<NodeEntry> fresh;         // what the changed names make now
  std::vector<NodeId> affected;         // nodes whose entry is replaced by `fresh` or dropped
  std::vector<ScannedDirectory> whole;  // every entry from these is replaced
};

std::vector<ScannedDirectory>& dirs() { return outboundState.scannedDirs; }

ScannedDirectory* findDir(const std::string& path) {
  for (auto& d : dirs())
    if (d.path == path) return &d;
  return nullptr;
}

platform::EntryKind kindNow(const std::string& path) { return platform::entryStatus(path).kind; }

// The listing takes the name as the last notice left it.
void refreshName(const std::string& dir, const std::string& name, NameNow now) {
  DirectoryCache* live = &outboundState.liveListings;
  noteEntryRemoved(live, dir, name);
  if (now != NameNow::GONE) noteEntryAdded(live, dir, name, now == NameNow::DIRECTORY);
}

void forgetDirAndPoints(const std::string& path) {
  auto& all = dirs();
  all.erase(
      std::remove_if(all.begin(), all.end(),
                     [&](const ScannedDirectory& d) { return d.path.compare(0, path.size(), path) == 0; }),
      all.end());
  for (auto it = outboundState.liveListings.dirs.begin(); it != outboundState.liveListings.dirs.end();)
    it = it->first.compare(0, path.size(), path) == 0 ? outboundState.liveListings.dirs.erase(it)
                                                      : std::next(it);
  outboundState.liveListings.last = nullptr;
  outboundState.liveListings.lastDir.clear();
}

// A directory read whole: its entries all come from this reading.
void readWhole(Update& update, const ScannedDirectory& dir, bool exists) {
  update.whole.push_back(dir);
  if (!exists) return;
  CachedDirectory& listing = rereadDirectory(outboundState.liveListings, dir.path);
  std::vector<std::string_view> names;
  std::vector<std::string> pointDirs;
  for (uint32_t slot = 0; slot < listing.slots.size(); ++slot) {
    if (listing.slots[slot].kind == SLOT_GONE) continue;
    std::string_view name = slotName(listing, slot);
    if (dir.pointDir.empty() && listing.slots[slot].kind == SLOT_DIRECTORY && isPointDirectory(name))
      pointDirs.emplace_back(name);
    names.push_back(name);
  }
  for (NodeEntry& e : scanNames(outboundState.liveListings, dir, names)) update.fresh.push_back(std::move(e));
  // A new zone directory brings its point directories along.
  for (const std::string& p : pointDirs) {
    ScannedDirectory point{dir.zone, dir.path + p + "/", p};
    if (findDir(point.path)) continue;
    dirs().push_back(point);
    readWhole(update, point, true);
  }
}

void zoneDirChanged(Update& update, const std::string& parent, const std::string& name) {
  uint16_t zone = zoneOfDirectoryName(name);
  if (zone == 0) return;
  const std::string path = parent + name + "/";
  const bool isDir = kindNow(parent + name) == platform::EntryKind::DIRECTORY;
  ScannedDirectory* known = findDir(path);
  if (isDir && !known) {
    ScannedDirectory dir{zone, path, {}};
    dirs().push_back(dir);
    readWhole(update, dir, true);
  } else if (!isDir && known) {
    ScannedDirectory gone = *known;
    forgetDirAndPoints(path);
    readWhole(update, gone, false);
  }
}

void pointDirChanged(Update& update, const ScannedDirectory& zoneDir, const std::string& name, bool isDir) {
  const std::string path = zoneDir.path + name + "/";
  ScannedDirectory* known = findDir(path);
  if (isDir) {
    ScannedDirectory point = known ? *known : ScannedDirectory{zoneDir.zone, path, name, zoneDir.zoneDir, 0};
    if (!known) dirs().push_back(point);
    readWhole(update, point, true);
  } else if (known) {
    ScannedDirectory gone = *known;
    forgetDirAndPoints(path);
    readWhole(update, gone, false);
  }
}

// The changed names of one directory: their nodes are made again from the listing.
void namesChanged(Update& update, const std::string& path, const std::unordered_map<std::string, NameNow>& names) {
  ScannedDirectory* found = findDir(path);
  if (!found) return;
  const ScannedDirectory dir = *found;
  cachedDirectory(outboundState.liveListings, path);  // read once when no scan kept it
  std::unordered_set<std::string> bases;
  for (const auto& [name, now] : names) {
    refreshName(path, name, now);
    if (dir.pointDir.empty() && isPointDirectory(name)) {
      pointDirChanged(update, dir, name, now == NameNow::DIRECTORY);
      continue;
    }
    if (!hasOutboundShape(name)) continue;
    uint16_t form = 0;
    update.affected.push_back({nodeKeyOfName(dir.zone, name, dir.pointDir, form), form});
    bases.insert(core::toLower(name.substr(0, 8)));
  }
  CachedDirectory& now = cachedDirectory(outboundState.liveListings, path);
  std::vector<std::string_view> nodeNames;
  for (const std::string& base : bases)
    for (uint32_t slot : slotsWithBase(now, base))
      if (now.slots[slot].kind != SLOT_DIRECTORY) nodeNames.push_back(slotName(now, slot));
  for (NodeEntry& e : scanNames(outboundState.liveListings, dir, nodeNames))
    update.fresh.push_back(std::move(e));
}

bool ownedBy(const NodeEntry& e, const ScannedDirectory& d) {
  // A directory doubled in case owns only its own entries.
  if (e.zone != d.zone || e.zoneDir != d.zoneDir) return false;
  if (d.pointDir.empty()) return e.form == ftn::FORM_3D && e.pointDirName.empty();
  return e.form == ftn::FORM_4D && e.pointDirName == d.pointDir;
}

bool sameShown(const NodeEntry& a, const NodeEntry& b) {
  return a.status == b.status && a.fileCount == b.fileCount && a.fileName == b.fileName &&
         a.pointDirName == b.pointDirName && a.totalSize == b.totalSize && a.tries == b.tries;
}

bool sortedBefore(const NodeEntry& a, const NodeEntry& b) { return idOf(a).key < idOf(b).key; }

// Replaces the affected entries in place, drops those that have no files
// left and adds the new ones: one pass over the list, one compaction.
bool merge(Update& update) {
  for (const NodeEntry& e : update.fresh) update.affected.push_back(idOf(e));
  std::sort(update.affected.begin(), update.affected.end());
  std::vector<std::pair<NodeId, size_t>> fresh;
  fresh.reserve(update.fresh.size());
  for (size_t i = 0; i < update.fresh.size(); ++i) fresh.emplace_back(idOf(update.fresh[i]), i);
  std::sort(fresh.begin(), fresh.end());
  std::vector<bool> used(update.fresh.size());
  auto& list = outbound::nodes;
  std::vector<size_t> dropped;
  bool changed = false;
  for (size_t i = 0; i < list.size(); ++i) {
    const NodeId id = idOf(list[i]);
    bool hit = std::binary_search(update.affected.begin(), update.affected.end(), id);
    for (size_t w = 0; !hit && w < update.whole.size(); ++w) hit = ownedBy(list[i], update.whole[w]);
    if (!hit) continue;
    auto f = std::lower_bound(fresh.begin(), fresh.end(), std::make_pair(id, size_t{0}));
    if (f == fresh.end() || f->first != id || used[f->second]) {
      dropped.push_back(i);
      continue;
    }
    used[f->second] = true;
    NodeEntry& now = update.fresh[f->second];
    if (sameShown(list[i], now)) continue;
    now.marked = list[i].marked;
    list[i] = std::move(now);
    changed = true;
  }
  std::vector<NodeEntry> added;
  for (size_t i = 0; i < update.fresh.size(); ++i)
    if (!used[i]) added.push_back(std::move(update.fresh[i]));
  if (dropped.empty() && added.empty()) return changed;
  if (outboundState.beforeRescan) outboundState.beforeRescan();
  size_t kept = 0, next = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (next < dropped.size() && dropped[next] == i) {
      ++next;
      continue;
    }
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.resize(kept);
  const size_t oldSize = list.size();
  for (NodeEntry& e : added) list.push_back(std::move(e));
  if (config::settings.sortOutbound) {
    std::stable_sort(list.begin() + static_cast<long>(oldSize), list.end(), sortedBefore);
    std::inplace_merge(list.begin(), list.begin() + static_cast<long>(oldSize), list.end(), sortedBefore);
  }
  if (outboundState.afterRescan) outboundState.afterRescan();
  return true;
}

}  // namespace

LiveUpdate applyOutboundChanges(const OutboundChanges& changes) {
  LiveUpdate result;
  if (changes.everything) {
    scanOutbound();
    result.listChanged = result.scannedAll = true;
    return result;
  }
  Update update;
  const std::string& parent = core::appState.outboundParent;
  for (const auto& [dir, names] : changes.names) {
    if (dir == parent && !findDir(dir)) {
      for (const auto& [name, now] : names) zoneDirChanged(update, parent, name);
      continue;
    }
    namesChanged(update, dir, names);
  }
  for (const std::string& path : changes.wholeDirs) {
    ScannedDirectory* known = findDir(path);
    if (!known) continue;
    ScannedDirectory dir = *known;
    std::string self = path.substr(0, path.size() - 1);
    bool exists = kindNow(self) == platform::EntryKind::DIRECTORY;
    if (!exists && dir.path != config::settings.outboundDir) forgetDirAndPoints(path);
    readWhole(update, dir, exists);
  }
  ++outboundState.liveUpdates;
  result.listChanged = merge(update);
  return result;
}

bool isScannedDirectory(const std::string& path) { return findDir(path) != nullptr; }

std::vector<std::string> followedDirectories() {
  std::vector<std::string> all;
  const std::string& parent = core::appState.outboundParent;
  if (!parent.empty()) all.push_back(parent);
  for (const ScannedDirectory& d : dirs())
    if (d.path != parent) all.push_back(d.path);
  return all;
}

}  // namespace talmir::outbound
