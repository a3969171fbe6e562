#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/result_codes.h"
#include "core/text.h"
#include "outbound/dir_cache.h"
#include "outbound/flags.h"
#include "outbound/layout.h"
#include "outbound/node_entry.h"
#include "outbound/recovery.h"
#include "outbound/transaction.h"
#include "outbound/work_dir.h"
#include "platform/exit_guard.h"
#include "platform/file_handle.h"
#include "platform/process_identity.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

namespace {

constexpr const char* OWN_FLAG_MARK = "TALMIR ";

struct HeldFlag {
  std::string flagPath;
  std::string recordPath;
  std::string content;
  bool linked = false;  // the flag is a second name of its record
  int flagSlot = -1;
  int recordSlot = -1;
  int depth = 1;
};

// Flags this process holds now; only the main thread takes and releases them.
std::vector<HeldFlag> heldFlags;
// Flags the dialogs took with setBusy, by flag path.
std::map<std::string, std::unique_ptr<BusyHold>> dialogHolds;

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

// True when the flag at the path is still the one we made.
bool stillOurs(const HeldFlag& held) {
  platform::EntryStatus flag = platform::entryStatus(held.flagPath);
  if (held.linked) return flag.sameFileAs(platform::entryStatus(held.recordPath));
  return flag.kind == platform::EntryKind::REGULAR &&
         flagOwnerToken(held.flagPath) == platform::processToken();
}

void release(HeldFlag& held) {
  if (stillOurs(held)) platform::removeName(held.flagPath);
  platform::removeName(held.recordPath);
  platform::unguardPath(held.flagSlot);
  platform::unguardPath(held.recordSlot);
}

// Makes the flag: a second name of a record written in the work directory,
// or, where the file system has no second names, the flag made directly.
int makeFlag(const std::string& flagPath, const std::string& workDir, HeldFlag& held) {
  if (!ensureWorkDir(workDir)) return core::RC_FILE_PROBLEM;
  held.flagPath = flagPath;
  held.recordPath = workDir + newWorkName(WORK_FLAG);
  held.content = flagContent(flagPath);
  if (platform::writeNewFile(held.recordPath, held.content) != platform::FsResult::OK)
    return core::RC_FILE_PROBLEM;
  held.recordSlot = platform::guardPath(held.recordPath);
  held.flagSlot = platform::guardPath(flagPath);
  platform::FsResult linked = platform::linkNew(held.recordPath, flagPath);
  held.linked = linked == platform::FsResult::OK;
  if (linked == platform::FsResult::CROSS_DEVICE || linked == platform::FsResult::NOT_SUPPORTED)
    linked = platform::writeNewFile(flagPath, held.content);
  if (linked == platform::FsResult::OK) return core::RC_OK;
  platform::removeName(held.recordPath);
  platform::unguardPath(held.recordSlot);
  platform::unguardPath(held.flagSlot);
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
  platform::EntryKind dirKind = platform::entryStatus(withoutClosingSlash(location.dir)).kind;
  if (dirKind == platform::EntryKind::MISSING) return core::RC_OK;
  if (dirKind != platform::EntryKind::DIRECTORY) {
    core::writeLog("-" + location.dir + " is no real directory, left alone");
    return core::RC_FILE_PROBLEM;
  }
  std::string flagPath = location.dir + location.baseName + ".bsy";
  if (HeldFlag* held = heldFlag(flagPath)) {
    ++held->depth;
    hold.flagPath = flagPath;
    hold.nested = true;
  } else {
    std::string present = presentFlag(location, cache);
    if (!present.empty() && !clearedStaleFlag(present)) return core::RC_NODE_BUSY;
    if (!present.empty() && !presentFlag(location, nullptr).empty()) return core::RC_NODE_BUSY;
    HeldFlag fresh;
    int made = makeFlag(flagPath, workDirFor(location.dir), fresh);
    if (made == core::RC_FILE_PROBLEM) core::writeLog("-Cannot make the busy flag " + flagPath);
    if (made != core::RC_OK) return made;
    heldFlags.push_back(fresh);
    hold.flagPath = flagPath;
  }
  hold.critical = critical;
  if (critical) platform::enterCriticalPart();
  return core::RC_OK;
}

BusyHold::~BusyHold() {
  if (flagPath.empty()) return;
  HeldFlag* held = heldFlag(flagPath);
  if (held && --held->depth == 0) {
    release(*held);
    heldFlags.erase(heldFlags.begin() + (held - heldFlags.data()));
  }
  if (critical) platform::leaveCriticalPart();
}

void releaseAllHolds() {
  finishPendingChanges();
  dialogHolds.clear();
  for (auto& held : heldFlags) release(held);
  heldFlags.clear();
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
