#include "outbound/scanner.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <vector>

#include "config/settings.h"
#include "core/app_state.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "core/run_outcome.h"
#include "core/text.h"
#include "outbound/dir_cache.h"
#include "outbound/layout.h"
#include "outbound/mailer_state.h"
#include "outbound/node_entry.h"
#include "outbound/node_status.h"
#include "outbound/outbound_state.h"
#include "outbound/recovery.h"
#include "outbound/work_dir.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/leftovers.h"

namespace talmir::outbound {

namespace {

uint64_t addressKey(uint16_t zone, uint16_t net, uint16_t node, uint16_t point) {
  return (uint64_t{zone} << 48) | (uint64_t{net} << 32) | (uint64_t{node} << 16) | point;
}

// Finds a node's entry during one scan without walking the list per file:
// open addressing over (address, form), about 16 bytes a node.
struct ScanIndex {
  struct Slot {
    uint64_t key = 0;
    uint32_t index = 0;
    uint16_t form = 0;     // 0: free
    uint16_t variant = 0;  // which spelling in case of the node's directory
  };
  std::vector<Slot> slots;
  size_t used = 0;

  size_t home(uint64_t key) const { return (key * 0x9E3779B97F4A7C15ull) >> 20 & (slots.size() - 1); }
  void reserve(size_t nodes) {
    size_t size = 64;
    while (size < 2 * nodes) size *= 2;
    if (size <= slots.size()) return;
    std::vector<Slot> old = std::move(slots);
    slots.assign(size, Slot{});
    used = 0;
    for (const Slot& slot : old)
      if (slot.form != 0) insert(slot.key, slot.form, slot.variant, slot.index);
  }
  long find(uint64_t key, uint16_t form, uint16_t variant) const {
    if (slots.empty()) return -1;
    for (size_t i = home(key);; i = (i + 1) & (slots.size() - 1)) {
      if (slots[i].form == 0) return -1;
      if (slots[i].key == key && slots[i].form == form && slots[i].variant == variant) return slots[i].index;
    }
  }
  void insert(uint64_t key, uint16_t form, uint16_t variant, uint32_t index) {
    if (2 * (used + 1) > slots.size()) reserve(used + 1);
    size_t i = home(key);
    while (slots[i].form != 0) i = (i + 1) & (slots.size() - 1);
    slots[i] = Slot{key, index, form, variant};
    ++used;
  }
};

// What the scan finds out besides the flavours: dial counts are only shown
// (a batch run does not read them), sizes and file counts only with `verbose`.
// Dates are read when a row is shown (readEntryDate).
struct ScanDetail {
  bool counters = false;
  bool sizes = false;
};

// A file of the mailer met in the walk.
struct MailerSighting {
  uint64_t key = 0;
  uint16_t form = 0;
  uint16_t variant = 0;
  MailerFile kind = MailerFile::NONE;
  std::string dir;
  std::string name;
};

// A scan fills `out` from the listings in `listings`: the whole list from a
// fresh cache, or a few nodes' entries from the listings kept in step.
struct Scan {
  DirectoryCache ownListings;
  DirectoryCache* listings = &ownListings;
  std::vector<NodeEntry>* out = &outbound::nodes;
  ScanIndex index;
  ScanDetail detail;
  std::vector<MailerSighting> mailerFiles;
  // A directory doubled in case (01c20010.pnt and 01C20010.PNT, out.003 and
  // OUT.003) is no second name of the other: its files make entries of their
  // own, so that every operation reaches them. Lower-cased path: the paths met.
  std::map<std::string, std::vector<std::string>> spellings;

  Scan() = default;
  Scan(const Scan&) = delete;
  Scan& operator=(const Scan&) = delete;
};

uint16_t variantOf(Scan& scan, const std::string& dirPath) {
  std::vector<std::string>& met = scan.spellings[core::toLower(dirPath)];
  auto at = std::find(met.begin(), met.end(), dirPath);
  if (at == met.end()) at = met.insert(met.end(), dirPath);
  return static_cast<uint16_t>(at - met.begin());
}

// Four hexadecimal digits; `value` is left alone when they are not. Every
// name of the outbound goes through here, so no general parser.
bool readHex(std::string_view text, uint16_t& value) {
  if (text.size() != 4) return false;
  unsigned parsed = 0;
  for (char c : text) {
    unsigned digit = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                     : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                     : c >= 'A' && c <= 'F' ? static_cast<unsigned>(c - 'A' + 10)
                                            : 16;
    if (digit == 16) return false;
    parsed = parsed << 4 | digit;
  }
  value = static_cast<uint16_t>(parsed);
  return true;
}

bool isPointDirectoryName(std::string_view name) {
  // The extension first: it rules out nearly every name at once.
  return name.size() == 12 && (name[9] | 0x20) == 'p' && (name[10] | 0x20) == 'n' && (name[11] | 0x20) == 't' &&
         hasOutboundShape(name);
}

// Flow files, packets, requests and dial counters, by upper-case extension.
bool isOfInterest(std::string_view ext) {
  if (ext.size() != 3) return false;
  const char a = ext[0], b = ext[1], c = ext[2];
  return (b == 'L' && c == 'O') || (b == 'U' && (c == 'T' || c == 'X')) ||
         (a == 'R' && b == 'E' && (c == 'Q' || c == 'X')) || (a == '$' && b == '$');
}

void showStatus(const std::string& text) {
  if (outboundState.showStatus) outboundState.showStatus(text);
}

// What processes that are gone left in this directory is finished first, so
// that the list shows the mail as it is meant to be. True when anything changed.
bool recoverLeftovers(const std::string& dirPath, const CachedDirectory& listing) {
  bool changed = false;
  long work = slotNamed(listing, WORK_DIR_NAME);
  if (work >= 0 && listing.slots[static_cast<size_t>(work)].kind == SLOT_DIRECTORY)
    changed = recoverWorkDir(dirPath + WORK_DIR_NAME + "/");
  bool temporaries = false;
  for (uint32_t slot = 0; slot < listing.slots.size(); ++slot) {
    std::string_view name = slotName(listing, slot);
    if (listing.slots[slot].kind != SLOT_REGULAR) continue;
    temporaries = temporaries || platform::makerOfOutboundTemporary(name) > 0;
    if (name.size() == 12 && name[9] == '!' && isTransientName(std::string(name)))
      changed = recoverTransientName(dirPath, std::string(name)) || changed;
  }
  // A packet or bundle half written by a process that was killed: the old
  // one it was to replace is still in place.
  if (temporaries)
    for (const std::string& name : platform::removeLeftovers(dirPath, platform::makerOfOutboundTemporary)) {
      core::writeLog("+Removed " + dirPath + name + ", left unfinished by a TALMIR process that is gone");
      changed = true;
    }
  return changed;
}

// Reads one directory (after recovering what was left in it) and answers how
// many names it holds, more than the nodes it may hold.
size_t readDirectory(Scan& scan, const std::string& dirPath) {
  CachedDirectory* listing = &cachedDirectory(*scan.listings, dirPath);
  if (!listing->readable) {
    // A missing directory is normal; one that exists and cannot be read hides
    // mail: a failure of the run, not a busy node that a later run gets.
    if (listing->self != platform::EntryKind::MISSING) {
      core::logProblem("-ERROR: cannot read directory " + dirPath + ": " + listing->failure);
      core::noteFailure(core::RC_FILE_PROBLEM);
    }
    return 0;
  }
  if (!outboundState.lookOnly && recoverLeftovers(dirPath, *listing))
    listing = &rereadDirectory(*scan.listings, dirPath);
  return listing->slots.size();
}

// Mail left in a directory the mailer never reads would wait unseen: the
// sysop is told once per run where it belongs.
void warnOfFormerZoneDirectory(const std::string& path, std::string_view name) {
  uint16_t zone = formerZoneOfDirectoryName(name);
  if (zone == 0 || !outboundState.formerZoneDirsWarned.insert(path).second) return;
  OutboundLocation home = outboundDirFor({zone, 0, 0, 0, ftn::FORM_3D});
  core::logProblem("+WARNING: " + path + " is not read: zone " + std::to_string(zone) + " lives in " +
                 home.dir + ", move its files there");
}

// The zone directories of other zones, in the order the parent lists them:
// those the layout puts zones in, nothing else.
std::vector<std::pair<uint16_t, std::string>> zoneDirectories(Scan& scan) {
  std::vector<std::pair<uint16_t, std::string>> zones;
  std::map<uint16_t, int> perZone;
  const std::string& parent = core::appState.outboundParent;
  const CachedDirectory& listing = cachedDirectory(*scan.listings, parent);
  for (uint32_t slot = 0; slot < listing.slots.size(); ++slot) {
    std::string_view name = slotName(listing, slot);
    uint16_t zone = listing.slots[slot].kind == SLOT_GONE ? 0 : zoneOfDirectoryName(name);
    if (zone == 0) {
      if (listing.slots[slot].kind == SLOT_DIRECTORY)
        warnOfFormerZoneDirectory(parent + std::string(name), name);
      continue;
    }
    // A symlink here could lead the changes out of the outbound.
    if (listing.slots[slot].kind != SLOT_DIRECTORY) {
      if (listing.slots[slot].kind != SLOT_REGULAR)
        core::logProblem("-" + parent + std::string(name) + " is no real directory, left alone");
      continue;
    }
    zones.emplace_back(zone, parent + std::string(name) + "/");
    ++perZone[zone];
  }
  // A zone's directory doubled in case: each spelling is named by its entries.
  for (const auto& [zone, path] : zones)
    if (perZone[zone] > 1) outboundState.zoneDirSpellings.push_back(path);
  return zones;
}

uint16_t zoneDirIndexOf(const std::string& path) {
  const auto& spellings = outboundState.zoneDirSpellings;
  auto at = std::find(spellings.begin(), spellings.end(), path);
  return at == spellings.end() ? 0 : static_cast<uint16_t>(at - spellings.begin() + 1);
}

// Reads every directory the scan walks and notes it in `walked`; answers how
// many names they hold.
size_t readAll(Scan& scan, const std::vector<std::pair<uint16_t, std::string>>& dirs,
               std::vector<ScannedDirectory>& walked) {
  size_t nodes = 0;
  for (const auto& [zone, dir] : dirs) {
    nodes += readDirectory(scan, dir);
    const uint16_t zoneDir = zoneDirIndexOf(dir);
    walked.push_back({zone, dir, {}, zoneDir, variantOf(scan, dir)});
    const CachedDirectory& listing = cachedDirectory(*scan.listings, dir);
    std::vector<std::string> pointDirs;
    for (uint32_t slot = 0; slot < listing.slots.size(); ++slot)
      if (listing.slots[slot].kind == SLOT_DIRECTORY && isPointDirectoryName(slotName(listing, slot)))
        pointDirs.emplace_back(slotName(listing, slot));
    for (const auto& pointDir : pointDirs) {
      nodes += readDirectory(scan, dir + pointDir + "/");
      walked.push_back({zone, dir + pointDir + "/", pointDir, zoneDir, variantOf(scan, dir + pointDir + "/")});
    }
  }
  return nodes;
}

// `shaped`: the listing already found the name to be of the outbound's shape.
void addFile(Scan& scan, const ScannedDirectory& place, std::string_view name, bool shaped = false);

size_t scanDirectory(Scan& scan, const ScannedDirectory& place) {
  const std::string& dirPath = place.path;
  const std::string& pointDir = place.pointDir;
  const CachedDirectory& listing = cachedDirectory(*scan.listings, dirPath);
  size_t examined = 0;
  for (uint32_t slot = 0; slot < listing.slots.size(); ++slot) {
    std::string_view name = slotName(listing, slot);
    if (listing.slots[slot].kind == SLOT_GONE || name == WORK_DIR_NAME) continue;
    if (pointDir.empty() && isPointDirectoryName(name)) {
      std::string inner(name);
      if (listing.slots[slot].kind != SLOT_DIRECTORY) {
        core::logProblem("-" + dirPath + inner + " is no real directory, left alone");
        continue;
      }
      const std::string innerPath = dirPath + inner + "/";
      ScannedDirectory points{place.zone, innerPath, inner, place.zoneDir, variantOf(scan, innerPath)};
      if (scanDirectory(scan, points) == 0 && config::settings.keepClean &&
          !outboundState.lookOnly && platform::removeDirectory(dirPath + inner))
        noteEntryRemoved(scan.listings, dirPath, inner);
      continue;
    }
    ++examined;
    addFile(scan, place, name, listing.slots[slot].hexBase && name.size() == 12);
  }
  return examined;
}

void addToTotals(NodeEntry& entry, std::pair<uint32_t, uint16_t> measured) {
  uint64_t bytes = uint64_t{entry.totalSize} + measured.first;
  entry.totalSize = static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
  entry.fileCount = static_cast<uint16_t>(std::min<unsigned>(entry.fileCount + measured.second, 65535));
}

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The mailer's file an upper-case extension names, without a copy of it.
MailerFile mailerFileOfExtension(std::string_view ext) {
  if (ext == "BSY") return MailerFile::BUSY;
  if (ext == "CSY") return MailerFile::CALLING;
  if (ext == "TRY") return MailerFile::TRIES;
  if (ext == "HLD") return MailerFile::HOLD;
  if (ext == "STS") return MailerFile::STATUS;
  return MailerFile::NONE;
}

// The node a file name stands for: its address key and form.
uint64_t nodeKeyOf(uint16_t zone, std::string_view name, const std::string& pointDir, uint16_t& form) {
  uint16_t net = 0, node = 0, point = 0;
  std::string_view addressName = pointDir.empty() ? name : std::string_view(pointDir);
  readHex(addressName.substr(0, 4), net);
  readHex(addressName.substr(4, 4), node);
  if (!pointDir.empty()) readHex(name.substr(4, 4), point);
  form = pointDir.empty() ? ftn::FORM_3D : ftn::FORM_4D;
  return addressKey(zone, net, node, point);
}

// A file of the mailer marks its node's entry once every file is listed (it
// may come before the node's mail); it lists no node of its own.
void noteMailerFile(Scan& scan, const ScannedDirectory& place, std::string_view name, MailerFile kind) {
  MailerSighting seen;
  seen.key = nodeKeyOf(place.zone, name, place.pointDir, seen.form);
  seen.variant = place.variant;
  seen.kind = kind;
  seen.dir = place.path;
  seen.name = std::string(name);
  scan.mailerFiles.push_back(std::move(seen));
}

// The file in which the configured mailer counts a node's failed calls.
MailerFile countingFile() {
  return config::settings.mailer == config::Mailer::IFCICO ? MailerFile::STATUS : MailerFile::TRIES;
}

// B for a busy flag, W while the mailer's hold lasts, Tried from its failed
// calls when the node has no no-connect counter of its own.
void applyMailerFiles(Scan& scan) {
  const int64_t now = platform::epochSeconds();
  for (const MailerSighting& seen : scan.mailerFiles) {
    long found = scan.index.find(seen.key, seen.form, seen.variant);
    if (found < 0) continue;
    NodeEntry& entry = (*scan.out)[static_cast<size_t>(found)];
    const std::string path = seen.dir + seen.name;
    if (seen.kind == MailerFile::BUSY || seen.kind == MailerFile::CALLING) {
      entry.status.busy = true;
    } else if (seen.kind == MailerFile::HOLD) {
      if (readHoldUntil(path) > now) entry.status.held = true;
    } else if (seen.kind == countingFile() && scan.detail.counters &&
               !entryExists(scan.listings, seen.dir, seen.name.substr(0, 8) + ".$$0")) {
      entry.tries = failedCalls(path);
    }
  }
}

void addFile(Scan& scan, const ScannedDirectory& place, std::string_view name, bool shaped) {
  const std::string& dirPath = place.path;
  if (!shaped && !hasOutboundShape(name)) return;
  const char extText[3] = {upperAscii(name[9]), upperAscii(name[10]), upperAscii(name[11])};
  std::string_view ext(extText, 3);
  if (!isOfInterest(ext)) {
    if (MailerFile kind = mailerFileOfExtension(ext); kind != MailerFile::NONE)
      noteMailerFile(scan, place, name, kind);
    return;
  }
  char letter = ext[2] == 'X' ? 'X' : ext[0];
  std::string counterExt = ext[0] == '$' ? std::string(ext) : std::string();

  uint16_t form = 0;
  uint64_t key = nodeKeyOf(place.zone, name, place.pointDir, form);
  long found = scan.index.find(key, form, place.variant);
  // The path is made only for what reads the file.
  bool readsCounter = scan.detail.counters && counterExt == "$$0";
  std::string path = readsCounter || scan.detail.sizes ? dirPath + std::string(name) : std::string();
  platform::EntryStatus status = scan.detail.sizes ? platform::entryStatus(path) : platform::EntryStatus{};
  bool measure = status.kind == platform::EntryKind::REGULAR && status.size != 0;
  std::string counterPath = readsCounter ? path : std::string();
  // The oldest mail file, for the shell's listing (dial counters are no mail).
  int64_t written = scan.detail.sizes && counterExt.empty() && status.kind == platform::EntryKind::REGULAR
                        ? status.modifiedSeconds
                        : 0;
  if (found >= 0) {
    NodeEntry& entry = (*scan.out)[static_cast<size_t>(found)];
    applyFlavourAt(entry, letter, true, counterExt, counterPath);
    if (measure) addToTotals(entry, measureOutboundPath(path, status));
    if (written != 0 && (entry.oldest == 0 || written < entry.oldest)) entry.oldest = written;
    return;
  }
  NodeEntry probe;
  probe.zone = place.zone;
  probe.zoneDir = place.zoneDir;
  probe.net = static_cast<uint16_t>(key >> 32);
  probe.node = static_cast<uint16_t>(key >> 16);
  probe.point = static_cast<uint16_t>(key);
  probe.form = form;
  probe.fileName.assign(name.substr(0, FILE_NAME_MAX));
  if (!place.pointDir.empty()) probe.pointDirName = core::cutText(place.pointDir, POINT_DIR_NAME_MAX);
  probe.fileCount = 1;
  probe.oldest = written;
  applyFlavourAt(probe, letter, false, counterExt, counterPath);
  if (measure) {
    auto measured = measureOutboundPath(path, status);
    probe.totalSize = measured.first;
    probe.fileCount = measured.second;
  }
  scan.index.insert(key, probe.form, place.variant, static_cast<uint32_t>(scan.out->size()));
  scan.out->push_back(std::move(probe));
}

}  // namespace

std::vector<NodeEntry> scanNames(DirectoryCache& listings, const ScannedDirectory& dir,
                                 const std::vector<std::string_view>& names) {
  std::vector<NodeEntry> found;
  Scan scan;
  scan.listings = &listings;
  scan.out = &found;
  scan.detail.counters = !core::appState.batchMode || outboundState.lookOnly;
  scan.detail.sizes = core::appState.verbose;
  for (std::string_view name : names)
    if (name != WORK_DIR_NAME && !(dir.pointDir.empty() && isPointDirectoryName(name)))
      addFile(scan, dir, name);
  applyMailerFiles(scan);
  return found;
}

uint64_t nodeKeyOfName(uint16_t zone, std::string_view name, const std::string& pointDir, uint16_t& form) {
  return nodeKeyOf(zone, name, pointDir, form);
}

bool isPointDirectory(std::string_view name) { return isPointDirectoryName(name); }

int scanOutbound() {
  showStatus("Rescanning outbound directories...");
  if (outboundState.beforeRescan) outboundState.beforeRescan();
  outbound::nodes.clear();
  outboundState.zoneDirSpellings.clear();
  Scan scan;
  scan.detail.counters = !core::appState.batchMode || outboundState.lookOnly;
  scan.detail.sizes = core::appState.verbose;
  std::vector<std::pair<uint16_t, std::string>> dirs = {{ftn::ownAddress.zone, config::settings.outboundDir}};
  for (auto& zoneDir : zoneDirectories(scan)) dirs.push_back(std::move(zoneDir));
  // Every directory is read first: the list never moves while it grows. Room
  // for a node per name is more than it needs, but only the room it fills
  // takes memory.
  std::vector<ScannedDirectory> walked;
  outbound::nodes.reserve(readAll(scan, dirs, walked));
  for (const auto& [zone, dir] : dirs) scanDirectory(scan, {zone, dir, {}, zoneDirIndexOf(dir), variantOf(scan, dir)});
  applyMailerFiles(scan);
  if (config::settings.sortOutbound) {
    showStatus("Sorting...");
    sortNodeList();
  }
  ++outboundState.scans;
  // A batch run's command works on the directories as this scan read them.
  // The interactive program keeps them in step with the changes it follows.
  if (core::appState.batchMode) {
    keepScanListings(std::move(scan.ownListings));
  } else {
    dropScanListings();
    outboundState.liveListings = std::move(scan.ownListings);
  }
  outboundState.scannedDirs = std::move(walked);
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

void removeNodeEntries(std::vector<size_t> indexes) {
  std::sort(indexes.begin(), indexes.end());
  auto& list = outbound::nodes;
  size_t kept = 0, next = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    bool drop = false;
    while (next < indexes.size() && indexes[next] <= i) drop = indexes[next++] == i || drop;
    if (drop) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.resize(kept);
}

int findNodeEntry(const ftn::FtnAddress& address) {
  for (size_t i = 0; i < outbound::nodes.size(); ++i)
    if (addressOf(outbound::nodes[i]) == address) return static_cast<int>(i);
  return -1;
}

CalendarDate calendarDateOf(int64_t modifiedSeconds) {
  platform::LocalDateTime t = platform::localDateTimeFromEpoch(modifiedSeconds);
  return CalendarDate{t.year, t.month, t.day};
}

}  // namespace talmir::outbound
