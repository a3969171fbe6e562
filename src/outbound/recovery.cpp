#include "outbound/recovery.h"

#include <map>
#include <vector>

#include "core/log.h"
#include "core/result_codes.h"
#include "core/run_outcome.h"
#include "core/text.h"
#include "outbound/busy_flags.h"
#include "outbound/dir_cache.h"
#include "outbound/file_ops.h"
#include "outbound/intent_record.h"
#include "outbound/layout.h"
#include "outbound/transaction.h"
#include "outbound/work_dir.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/process_identity.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

namespace {

// The work files of one process that is gone, by kind.
struct LeftBehind {
  std::vector<std::string> intents, newFiles, oldFiles, flagRecords;
};

std::map<std::string, LeftBehind> leftByGoneProcesses(const std::string& workDir) {
  std::map<std::string, LeftBehind> left;
  std::vector<platform::EntryName> entries;
  if (!platform::listEntryNames(workDir, entries)) return left;
  for (const auto& entry : entries) {
    std::string owner = workNameOwner(entry.name);
    if (owner.empty() || platform::ownerOfToken(owner) != platform::TokenOwner::GONE) continue;
    std::string kind = workNameKind(entry.name), path = workDir + entry.name;
    LeftBehind& files = left[owner];
    if (kind == WORK_INTENT) files.intents.push_back(path);
    if (kind == WORK_NEW) files.newFiles.push_back(path);
    if (kind == WORK_OLD) files.oldFiles.push_back(path);
    if (kind == WORK_FLAG) files.flagRecords.push_back(path);
  }
  return left;
}

void removeFlagOfGoneProcess(const std::string& flagPath) {
  if (platform::removeName(flagPath) == platform::FsResult::OK)
    core::writeLog("+Removed stale busy flag " + flagPath + " of a TALMIR process that is gone");
}

// The flags of the zone (its directory and point directories) that are second
// names of the record: a record with an empty third line stood for them all.
std::vector<std::string> flagsLinkedTo(const std::string& zoneDir, const platform::EntryStatus& record) {
  std::vector<std::string> flags;
  std::vector<std::string> dirs = {zoneDir};
  for (size_t i = 0; i < dirs.size(); ++i) {
    std::vector<platform::EntryName> entries;
    platform::listEntryNames(dirs[i], entries);
    for (const auto& entry : entries) {
      std::string ext = core::toLower(extensionOf(entry.name));
      if (i == 0 && entry.isDirectory && ext == "pnt") dirs.push_back(dirs[i] + entry.name + "/");
      if (entry.isRegularFile && ext == "bsy" &&
          platform::entryStatus(dirs[i] + entry.name).sameFileAs(record))
        flags.push_back(dirs[i] + entry.name);
    }
  }
  return flags;
}

void refuse(const std::string& path, const std::string& problem) {
  core::logProblem("+ERROR: " + path + " is not acted on (" + problem + "); everything is left as it is");
  core::noteFailure(core::RC_FILE_PROBLEM);
}

void removeStaleFlag(const std::string& recordPath) {
  OwnFlag own;
  std::string problem = untrustedEntry(recordPath, false);
  std::string flagPath = problem.empty() && readOwnFlag(recordPath, own) ? own.flagPath : "";
  std::string workDir = directoryPart(recordPath);
  if (problem.empty() && !flagPath.empty()) problem = flagPathProblem(flagPath, workDir);
  if (problem.empty() && !flagPath.empty()) problem = symlinkedComponent(flagPath, workDir);
  if (!problem.empty()) return refuse(recordPath, problem);
  platform::EntryStatus record = platform::entryStatus(recordPath);
  if (flagPath.empty()) {
    std::string workDir = directoryPart(recordPath);
    if (record.links > 1)
      for (const auto& flag : flagsLinkedTo(directoryPart(workDir.substr(0, workDir.size() - 1)), record))
        removeFlagOfGoneProcess(flag);
  } else {
    platform::EntryStatus flag = platform::entryStatus(flagPath);
    bool ours = flag.sameFileAs(record) || (flag.kind == platform::EntryKind::REGULAR &&
                                            flagOwnerToken(flagPath) == workNameOwner(namePart(recordPath)));
    if (ours) removeFlagOfGoneProcess(flagPath);
  }
  platform::removeName(recordPath);
}

bool recoverProcess(const LeftBehind& files) {
  // Changes first, while the process's flags still keep the mailer away. A
  // record not acted on keeps the rest of its maker's files as they are.
  for (const auto& intent : files.intents)
    if (resolveIntent(intent) == IntentResolved::REFUSED) return false;
  for (const auto& path : files.newFiles)
    if (platform::entryStatus(path).kind != platform::EntryKind::MISSING) platform::removeName(path);
  for (const auto& path : files.oldFiles)
    if (platform::entryStatus(path).kind != platform::EntryKind::MISSING)
      core::logProblem("+WARNING: " + path + " was left by an interrupted change without its record; kept");
  for (const auto& record : files.flagRecords) removeStaleFlag(record);
  return !files.intents.empty() || !files.newFiles.empty() || !files.flagRecords.empty();
}

}  // namespace

bool recoverWorkDir(const std::string& workDir) {
  // One recovering process at a time: two would undo the same change twice.
  platform::FileHandle lock;
  if (!platform::openDirectoryLock(lock, workDir)) return false;
  bool changed = false;
  std::map<std::string, LeftBehind> left = leftByGoneProcesses(workDir);
  if (left.empty()) return false;
  // Only a work directory no one else may write into is trusted.
  if (std::string problem = untrustedEntry(workDir, true); !problem.empty()) {
    refuse(workDir, problem);
    return false;
  }
  for (const auto& [owner, files] : left) changed = recoverProcess(files) || changed;
  return changed;
}

bool isTransientName(const std::string& name) {
  if (!hasOutboundShape(name)) return false;
  std::string ext = core::toUpper(extensionOf(name));
  return ext == "!LO" || ext == "!UT";
}

bool recoverTransientName(const std::string& dir, const std::string& name) {
  OutboundLocation location{dir, core::toLower(baseOf(name))};
  BusyHold hold;
  if (holdBusy(location, nullptr, hold) != core::RC_OK) return false;
  bool flow = core::toUpper(extensionOf(name)) == "!LO";
  std::string target = dir + location.baseName + "." + (flow ? flowExtension('H') : packetExtension('H'));
  int result = moveOrMergeFile(dir + name, target);
  if (result <= 0) return false;
  core::writeLog("+Recovered " + dir + name + " (left by an interrupted flavour change) into " + target);
  return true;
}

}  // namespace talmir::outbound
