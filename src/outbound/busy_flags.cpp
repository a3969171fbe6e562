#include "outbound/busy_flags.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/result_codes.h"
#include "core/system_error.h"
#include "core/text.h"
#include "outbound/dir_cache.h"
#include "outbound/layout.h"
#include "outbound/node_entry.h"
#include "outbound/recovery.h"
#include "outbound/transaction.h"
#include "outbound/work_dir.h"
#include "platform/clock.h"
#include "platform/exit_guard.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/process_identity.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

namespace {

constexpr const char* OWN_FLAG_MARK = "TALMIR ";
// A record is linked as flags for this long; then a new one is made, so that
// no flag looks older than that when it is taken (a mailer may remove old flags).
constexpr uint32_t RECORD_REUSE_MS = 60000;

// This process's record in one work directory; every flag it takes in that
// zone is a second name of it, so that taking a flag is one link and
// releasing it one unlink. Its third line is empty: the next run finds the
// flags of a process that is gone by their inode (outbound/recovery.h).
struct FlagRecord {
  std::string path;
  platform::EntryStatus status;
  uint32_t madeAt = 0;  // platform::millisecondCounter()
  int slot = -1;
  int users = 0;  // flags held through it now
  bool current = true;
};

struct HeldFlag {
  std::string flagPath;
  std::string recordPath;  // empty when the flag was written itself
  platform::EntryStatus made;
  int flagSlot = -1;
  int depth = 1;
  DirectoryCache* cache = nullptr;  // kept in step when the flag goes
};

// Flags this process holds now; only the main thread takes and releases them.
std::vector<HeldFlag> heldFlags;
// Records of this process, by work directory (a retired one until its last flag goes).
std::vector<FlagRecord> flagRecords;
// Open KeepFlagRecords scopes: records without flags stay for the next node.
int recordKeepers = 0;
// Flags the dialogs took with setBusy, by flag path.
std::map<std::string, std::unique_ptr<BusyHold>> dialogHolds;
// Holds that ended while joins made under them wait to be committed.
struct WaitingHold {
  std::string flagPath;
  bool critical = false;
};
std::vector<WaitingHold> waitingHolds;

void endHold(const std::string& flagPath, bool critical);

HeldFlag* heldFlag(const std::string& flagPath) {
  for (auto& held : heldFlags)
    if (held.flagPath == flagPath) return &held;
  return nullptr;
}

std::string withoutClosingSlash(std::string dir) {
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// The path of an existing ".bsy" or ".csy" of the location, in any case: the
// lower and upper spellings are asked on disk directly (the mailer may have
// made one since the directory was read), others through the listing.
std::string presentFlag(const OutboundLocation& location, DirectoryCache* cache) {
  if (!location.ok()) return "";
  for (const char* ext : {".bsy", ".csy"}) {
    std::string name = location.baseName + ext;
    std::string upper = core::toUpper(name);
    for (const std::string& candidate : {name, upper, realEntryName(cache, location.dir, name)}) {
      platform::EntryKind kind = platform::entryStatus(location.dir + candidate).kind;
      if (kind != platform::EntryKind::MISSING) return location.dir + candidate;
    }
  }
  return "";
}

std::string flagContent(const std::string& flagPath) {
  return std::to_string(platform::currentProcessId()) + "\n" + OWN_FLAG_MARK + platform::processToken() +
         "\n" + flagPath + "\n";
}

// The flag path as it stands in the listing (any case of .bsy or .csy), or "".
std::string listedFlag(const OutboundLocation& location, DirectoryCache& cache) {
  const CachedDirectory& listing = cachedDirectory(cache, location.dir);
  for (uint32_t slot : slotsWithBase(listing, location.baseName)) {
    std::string_view name = slotName(listing, slot);
    std::string_view ext = name.substr(name.rfind('.') + 1);
    if (core::equalsIgnoringCase(ext, "bsy") || core::equalsIgnoringCase(ext, "csy"))
      return location.dir + std::string(name);
  }
  return "";
}

FlagRecord* recordAt(const std::string& path) {
  for (auto& record : flagRecords)
    if (record.path == path) return &record;
  return nullptr;
}

void removeRecord(const std::string& path) {
  for (size_t i = 0; i < flagRecords.size(); ++i) {
    if (flagRecords[i].path != path) continue;
    platform::removeName(path);
    platform::unguardPath(flagRecords[i].slot);
    flagRecords.erase(flagRecords.begin() + static_cast<long>(i));
    return;
  }
}

// Retired: no new flag links it; it goes with its last flag.
void retire(FlagRecord& record) {
  record.current = false;
  if (record.users == 0) removeRecord(record.path);
}

// The current record of the work directory, made when there is none or it
// has been linked for long enough.
FlagRecord* currentRecord(const std::string& workDir) {
  for (auto& record : flagRecords) {
    if (!record.current || directoryPart(record.path) != workDir) continue;
    if (platform::millisecondCounter() - record.madeAt < RECORD_REUSE_MS) return &record;
    retire(record);
    break;
  }
  if (!ensureWorkDir(workDir)) return nullptr;
  FlagRecord record;
  record.path = workDir + newWorkName(WORK_FLAG);
  if (platform::writeNewFile(record.path, flagContent("")) != platform::FsResult::OK) return nullptr;
  record.status = platform::entryStatus(record.path);
  record.madeAt = platform::millisecondCounter();
  record.slot = platform::guardPath(record.path);
  flagRecords.push_back(record);
  return &flagRecords.back();
}

// True when the flag at the path is still the one we made.
bool stillOurs(const HeldFlag& held) {
  platform::EntryStatus flag = platform::entryStatus(held.flagPath);
  if (!held.recordPath.empty()) return flag.sameFileAs(held.made);
  return flag.kind == platform::EntryKind::REGULAR &&
         flagOwnerToken(held.flagPath) == platform::processToken();
}

void release(HeldFlag& held) {
  if (stillOurs(held) && platform::removeName(held.flagPath) == platform::FsResult::OK)
    noteEntryRemoved(held.cache, directoryPart(held.flagPath), namePart(held.flagPath));
  platform::unguardPath(held.flagSlot);
  FlagRecord* record = recordAt(held.recordPath);
  if (record && --record->users == 0 && (!record->current || recordKeepers == 0)) removeRecord(record->path);
}

// Makes the flag in one step: a second name of this process's record, or,
// where the file system has no second names, the flag written directly.
int makeFlag(const std::string& flagPath, const std::string& workDir, HeldFlag& held) {
  FlagRecord* record = currentRecord(workDir);
  if (!record) return core::RC_FILE_PROBLEM;
  held.flagPath = flagPath;
  held.flagSlot = platform::guardPath(flagPath);
  platform::FsResult linked = platform::linkNew(record->path, flagPath);
  if (linked == platform::FsResult::MISSING) {  // the record was removed under us: a new one
    retire(*record);
    record = currentRecord(workDir);
    linked = record ? platform::linkNew(record->path, flagPath) : platform::FsResult::FAILED;
  }
  int error = errno;  // the reason told, whatever the clean-up below does to errno
  if (linked == platform::FsResult::OK) {
    held.recordPath = record->path;
    held.made = record->status;
    ++record->users;
    return core::RC_OK;
  }
  if (record && record->users == 0 && recordKeepers == 0) removeRecord(record->path);
  if (linked == platform::FsResult::CROSS_DEVICE || linked == platform::FsResult::NOT_SUPPORTED) {
    linked = platform::writeNewFile(flagPath, flagContent(flagPath));
    error = errno;
  }
  if (linked == platform::FsResult::OK) return core::RC_OK;
  platform::unguardPath(held.flagSlot);
  errno = error;
  return linked == platform::FsResult::EXISTS ? core::RC_NODE_BUSY : core::RC_FILE_PROBLEM;
}

// A flag of ours whose process is gone: the next run finishes what that
// process left and removes it. True when the flag was cleared so.
bool clearedStaleFlag(const std::string& flagPath) {
  if (platform::ownerOfToken(flagOwnerToken(flagPath)) != platform::TokenOwner::GONE) return false;
  recoverWorkDir(workDirFor(directoryPart(flagPath)));
  if (platform::entryStatus(flagPath).kind == platform::EntryKind::MISSING) return true;
  // No record of it is left: its content alone says whose it is.
  if (platform::ownerOfToken(flagOwnerToken(flagPath)) != platform::TokenOwner::GONE) return false;
  core::writeLog("+Removed stale busy flag " + flagPath + " of a TALMIR process that is gone");
  return platform::removeName(flagPath) == platform::FsResult::OK;
}

// Why the location's directory cannot be read ("" when it can): its listing
// failed, or the flag's name there cannot even be looked up.
std::string unreadable(const OutboundLocation& location, DirectoryCache* cache) {
  if (cache) {
    const CachedDirectory& listing = cachedDirectory(*cache, location.dir);
    if (!listing.readable && listing.self == platform::EntryKind::DIRECTORY) return listing.failure;
  }
  if (platform::entryStatus(location.dir + location.baseName + ".bsy").kind == platform::EntryKind::FAILED)
    return platform::lastErrorText();
  return "";
}

}  // namespace

bool readOwnFlag(const std::string& path, OwnFlag& flag) {
  std::string content;
  if (!platform::readFileStart(path, 4608, content)) return false;
  size_t mark = content.find(std::string("\n") + OWN_FLAG_MARK);
  if (mark == std::string::npos) return false;
  size_t start = mark + 1 + std::string(OWN_FLAG_MARK).size();
  size_t end = content.find('\n', start);
  size_t pathEnd = end == std::string::npos ? end : content.find('\n', end + 1);
  if (pathEnd == std::string::npos) return false;
  flag.token = content.substr(start, end - start);
  flag.flagPath = content.substr(end + 1, pathEnd - end - 1);
  return true;
}

std::string flagOwnerToken(const std::string& flagPath) {
  OwnFlag flag;
  return readOwnFlag(flagPath, flag) ? flag.token : "";
}

bool isBusy(const ftn::FtnAddress& address, DirectoryCache* cache) {
  return !presentFlag(outboundDirFor(address, cache), cache).empty();
}

bool isBusy(const NodeEntry& entry, DirectoryCache* cache) {
  return !presentFlag(entryDirFor(entry, cache), cache).empty();
}

int holdBusy(const OutboundLocation& location, DirectoryCache* cache, BusyHold& hold, bool critical) {
  if (!location.ok()) return core::RC_OK;
  platform::EntryKind dirKind = cache ? cachedDirectory(*cache, location.dir).self
                                      : platform::entryStatus(withoutClosingSlash(location.dir)).kind;
  if (dirKind == platform::EntryKind::MISSING) return core::RC_OK;
  // A directory that cannot be read is no busy node: a later run meets the same.
  if (std::string reason = unreadable(location, cache); !reason.empty()) {
    core::writeLog("-Cannot read directory " + location.dir + ": " + reason);
    return core::RC_FILE_PROBLEM;
  }
  if (dirKind != platform::EntryKind::DIRECTORY) {
    core::logProblem("-" + location.dir + " is no real directory, left alone");
    return core::RC_FILE_PROBLEM;
  }
  std::string flagPath = location.dir + location.baseName + ".bsy";
  if (HeldFlag* held = heldFlag(flagPath)) {
    ++held->depth;
    hold.flagPath = flagPath;
    hold.nested = true;
  } else {
    // "Is a flag there?" is answered by the listing when there is one; our
    // own flag, made exclusively below, is the real guard.
    std::string present = cache ? listedFlag(location, *cache) : presentFlag(location, nullptr);
    if (!present.empty()) {
      if (!clearedStaleFlag(present) || !presentFlag(location, nullptr).empty()) return core::RC_NODE_BUSY;
      noteEntryRemoved(cache, location.dir, namePart(present));
    }
    HeldFlag fresh;
    fresh.cache = cache;
    int made = makeFlag(flagPath, workDirFor(location.dir), fresh);
    if (made == core::RC_FILE_PROBLEM)
      core::noteSystemError(core::systemErrorText("Cannot make the busy flag", flagPath));
    if (made != core::RC_OK) return made;
    noteEntryAdded(cache, location.dir, location.baseName + ".bsy", false);
    heldFlags.push_back(fresh);
    hold.flagPath = flagPath;
  }
  hold.critical = critical;
  if (critical) platform::enterCriticalPart();
  return core::RC_OK;
}

BusyHold::~BusyHold() {
  if (flagPath.empty()) return;
  // Joins built under this flag may wait to be committed: it stays till then.
  if (joinsWaiting()) {
    waitingHolds.push_back({flagPath, critical});
    return;
  }
  endHold(flagPath, critical);
}

void releaseWaitingHolds() {
  std::vector<WaitingHold> ending = std::move(waitingHolds);
  waitingHolds.clear();
  for (const auto& hold : ending) endHold(hold.flagPath, hold.critical);
}

namespace {

void endHold(const std::string& flagPath, bool critical) {
  HeldFlag* held = heldFlag(flagPath);
  if (held && --held->depth == 0) {
    release(*held);
    heldFlags.erase(heldFlags.begin() + (held - heldFlags.data()));
  }
  if (critical) platform::leaveCriticalPart();
}

}  // namespace

KeepFlagRecords::KeepFlagRecords() { ++recordKeepers; }

KeepFlagRecords::~KeepFlagRecords() {
  if (--recordKeepers > 0) return;
  std::vector<std::string> unused;
  for (const auto& record : flagRecords)
    if (record.users == 0) unused.push_back(record.path);
  for (const auto& path : unused) removeRecord(path);
}

void releaseAllHolds() {
  finishPendingChanges();
  releaseWaitingHolds();
  dialogHolds.clear();
  for (auto& held : heldFlags) release(held);
  heldFlags.clear();
  while (!flagRecords.empty()) removeRecord(flagRecords.back().path);
}

bool setBusy(const ftn::FtnAddress& address, bool on) {
  ftn::FtnAddress node{address.zone, address.net, address.node, 0, ftn::FORM_3D};
  OutboundLocation location = outboundDirFor(node);
  if (!location.ok()) return false;
  std::string flagPath = location.dir + location.baseName + ".bsy";
  if (!on) return dialogHolds.erase(flagPath) != 0;
  if (dialogHolds.count(flagPath) != 0) return false;
  // The dialog may add the node's first files: its directory is made now.
  if (!ensureDirectory(nullptr, location.dir)) return false;
  auto hold = std::make_unique<BusyHold>();
  if (holdBusy(location, nullptr, *hold, false) != core::RC_OK || hold->flagPath.empty()) return false;
  dialogHolds.emplace(flagPath, std::move(hold));
  return true;
}

bool clearBusy(const ftn::FtnAddress& address) { return setBusy(address, false); }

}  // namespace talmir::outbound
