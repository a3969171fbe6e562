#include "outbound/transaction.h"

#include <algorithm>
#include <set>

#include "core/log.h"
#include "core/result_codes.h"
#include "core/run_outcome.h"
#include "core/system_error.h"
#include "outbound/busy_flags.h"
#include "outbound/dir_cache.h"
#include "outbound/intent_record.h"
#include "outbound/work_dir.h"
#include "platform/file_handle.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

namespace {

constexpr size_t INTENT_SIZE_MAX = 1 << 20;

using Intent = IntentRecord;

// Intent records of this process whose change is not done yet.
std::vector<std::string> openIntents;
// The changes the joins made now are part of (ChangeNote), innermost last.
std::vector<std::string> changeNotes;
// Changes logged as finished by this run: a change of several joins once.
std::set<std::string> finishedChanges;

bool usablePath(const std::string& path) {
  return !path.empty() && path.find_first_of(std::string("\t\n\0", 3)) == std::string::npos;
}

bool readIntent(const std::string& path, Intent& intent) {
  platform::FileHandle file;
  uint64_t size = 0;
  if (!platform::openRegularForReading(file, path) || !platform::fileSize(file, size) ||
      size > INTENT_SIZE_MAX)
    return false;
  std::string text(static_cast<size_t>(size), '\0');
  size_t got = 0;
  return platform::readAt(file, 0, text.data(), text.size(), got) && got == text.size() &&
         parseIntentRecord(text, intent);
}

bool exists(const std::string& path) {
  return platform::entryStatus(path).kind != platform::EntryKind::MISSING;
}

void closeIntent(const std::string& intentPath) {
  platform::removeName(intentPath);
  std::erase(openIntents, intentPath);
}

// Puts every source that was put aside back under its name, then drops the
// record and last the new file: while the new file and the record exist, the
// change counts as not made, so an undo broken off is simply done again.
void undo(const Intent& intent, const std::string& intentPath) {
  for (const auto& [source, aside] : intent.asides) {
    if (!exists(aside)) continue;
    if (platform::renameNoReplace(aside, source) != platform::FsResult::OK)
      core::logProblem("+WARNING: " + aside + " could not be put back as " + source + ", kept there");
  }
  closeIntent(intentPath);
  platform::removeName(intent.newPath);
}

// After the commit: the renames that follow it.
void doMoves(const Intent& intent) {
  for (const auto& [from, to] : intent.moves) {
    if (!exists(from)) continue;  // renamed before an interruption
    if (platform::renameNoReplace(from, to) != platform::FsResult::OK)
      core::logProblem("+ERROR: " + from + " could not be renamed to " + to + ", which its flow line names");
  }
}

// The directories the commit and the renames after it changed.
std::set<std::string> changedDirectories(const Intent& intent) {
  std::set<std::string> dirs = {directoryPart(intent.target)};
  for (const auto& [from, to] : intent.moves) dirs.insert(directoryPart(to));
  return dirs;
}

// Once those directories are on the disk: the put-aside sources and the record go.
void dropAsides(const Intent& intent, const std::string& intentPath) {
  for (const auto& [source, aside] : intent.asides) platform::removeName(aside);
  closeIntent(intentPath);
}

void finish(const Intent& intent, const std::string& intentPath) {
  doMoves(intent);
  for (const auto& dir : changedDirectories(intent)) platform::syncDirectory(dir);
  dropAsides(intent, intentPath);
}

// Committed joins whose clean-up waits for one sync of each directory they
// changed, while a SettleTogether lives (the next run finishes them as well:
// their records say they were committed).
struct Settling {
  int scopes = 0;
  std::set<std::string> dirs;
  std::vector<std::pair<Intent, std::string>> joins;  // record, its path
};
Settling settling;

void settlePending() {
  for (const auto& dir : settling.dirs) platform::syncDirectory(dir);
  for (const auto& [intent, intentPath] : settling.joins) dropAsides(intent, intentPath);
  settling.dirs.clear();
  settling.joins.clear();
}

// Joins built while a SettleTogether lives, waiting to be committed
// together: their new files and records are written, not yet synced; their
// sources are untouched (the next run undoes them). The paths they touch, so that a
// change of any of them commits them first.
struct Waiting {
  Intent intent;
  std::string intentPath;
  bool targetExists = false;
};
std::vector<Waiting> waiting;
std::set<std::string> waitingPaths;
// Joins committed together at most: each holds its node's flag meanwhile
// and a file open while they are synced.
constexpr size_t WAITING_MAX = 128;

// Writes the joined content into a new file, synced when `sync`; false
// (logged) when it cannot.
bool buildJoined(const JoinPlan& plan, const std::string& newPath, const std::string& base, bool sync) {
  platform::FileHandle out;
  if (platform::createNewFile(out, newPath) != platform::FsResult::OK) {
    core::noteSystemError(core::systemErrorText("Cannot make", newPath));
    return false;
  }
  bool built = plan.content == JoinContent::FLOW_LINES ? writeFlowJoin(out, base, plan.sources, plan.rewrites)
                                                       : writePacketJoin(out, base, plan.sources,
                                                                         plan.destination ? &*plan.destination : nullptr);
  built = built && (!sync || platform::syncFile(out));
  if (!built) core::noteSystemError(core::systemErrorText("Cannot write", newPath));
  platform::closeFile(out);
  if (!built) platform::removeName(newPath);
  return built;
}

// Steps 3 to 5; false when the change was undone.
bool putAsideAndCommit(const Intent& intent, bool targetExists, const std::string& intentPath) {
  for (const auto& [source, aside] : intent.asides) {
    if (platform::renameNoReplace(source, aside) == platform::FsResult::OK) continue;
    core::noteSystemError(source + " not joined to " + intent.target + ": it cannot be removed, both kept (" +
                          core::systemErrorText("rename to", aside) + ")");
    undo(intent, intentPath);
    return false;
  }
  platform::FsResult committed = targetExists ? platform::renameReplacing(intent.newPath, intent.target)
                                              : platform::renameNoReplace(intent.newPath, intent.target);
  if (committed != platform::FsResult::OK) {
    core::noteSystemError(intent.target + " could not be replaced, nothing joined (" +
                          core::systemErrorText("rename from", intent.newPath) + ")");
    undo(intent, intentPath);
    return false;
  }
  if (settling.scopes == 0) {
    finish(intent, intentPath);
    return true;
  }
  doMoves(intent);
  for (const auto& dir : changedDirectories(intent)) settling.dirs.insert(dir);
  settling.joins.emplace_back(intent, intentPath);
  return true;
}

// The sources went and the target is there (a target that was a source too, again).
void noteDone(const JoinPlan& plan, DirectoryCache* cache) {
  for (const auto& source : plan.sources) noteEntryRemoved(cache, directoryPart(source), namePart(source));
  noteEntryAdded(cache, directoryPart(plan.target), namePart(plan.target), false);
  for (const auto& [from, to] : plan.moves) {
    noteEntryRemoved(cache, directoryPart(from), namePart(from));
    noteEntryAdded(cache, directoryPart(to), namePart(to), false);
  }
}

// The record of the join written into its work directory (synced when
// `sync`) and noted as open; "" (logged, the new file removed) when it
// cannot be.
std::string writeIntent(const Intent& intent, bool sync) {
  std::string intentPath = directoryPart(intent.newPath) + newWorkName(WORK_INTENT);
  if (platform::writeNewFile(intentPath, formatIntentRecord(intent), sync) != platform::FsResult::OK) {
    const std::string why = core::systemErrorText("Cannot write", intentPath);
    platform::removeName(intentPath);
    platform::removeName(intent.newPath);
    core::noteSystemError(why + ", nothing joined to " + intent.target);
    core::noteFailure(core::RC_FILE_PROBLEM);
    return "";
  }
  openIntents.push_back(intentPath);
  return intentPath;
}

void waitFor(const Intent& intent, const std::string& intentPath, bool targetExists) {
  waiting.push_back({intent, intentPath, targetExists});
  waitingPaths.insert(intent.target);
  for (const auto& [source, aside] : intent.asides) waitingPaths.insert(source);
  for (const auto& [from, to] : intent.moves) waitingPaths.insert({from, to});
}

// Dropped, with what it would have changed left as it is (logged).
void dropWaiting(const Intent& intent, const std::string& why) {
  platform::removeName(intent.newPath);
  core::logProblem("+Nothing joined to " + intent.target + ": " + why);
  core::noteFailure(core::RC_FILE_PROBLEM);
}

}  // namespace

namespace {

// Every new file and record of the batch on the disk: one sync of each file
// system they lie on (usually one), not two syncs a join.
bool syncAll(const std::vector<Waiting>& batch) {
  bool synced = true;
  std::set<uint64_t> devices;
  for (const auto& join : batch) {
    std::string workDir = directoryPart(join.intentPath);
    if (devices.insert(platform::entryStatus(workDir).device).second)
      synced = platform::syncFileSystemOf(workDir) && synced;
  }
  return synced;
}

}  // namespace

// The waiting joins: every new file and every record on the disk in one
// step, then each join's sources put aside and its commit; their
// directories are synced once, when the SettleTogether ends.
void commitWaiting() {
  if (waiting.empty()) return;
  std::vector<Waiting> batch = std::move(waiting);
  waiting.clear();
  waitingPaths.clear();
  if (syncAll(batch)) {
    for (const auto& join : batch)
      if (!putAsideAndCommit(join.intent, join.targetExists, join.intentPath))
        core::noteFailure(core::RC_FILE_PROBLEM);
  } else {
    for (const auto& join : batch) {
      closeIntent(join.intentPath);
      dropWaiting(join.intent, "it could not be put on the disk");
    }
  }
  // The flags that waited for these joins go now, not at the end of the command.
  releaseWaitingHolds();
}

void commitWaitingTouching(const std::vector<std::string>& paths) {
  for (const auto& path : paths)
    if (waitingPaths.count(path)) return commitWaiting();
}

bool joinsWaiting() { return !waiting.empty(); }

namespace {

bool plannable(const JoinPlan& plan) {
  if (!usablePath(plan.target)) return false;
  for (const auto& source : plan.sources)
    if (!usablePath(source)) return false;
  for (const auto& [from, to] : plan.moves)
    if (!usablePath(from) || !usablePath(to)) return false;
  return true;
}

}  // namespace

JoinOutcome runJoin(const JoinPlan& plan, DirectoryCache* cache) {
  std::vector<std::string> touched = plan.sources;
  touched.push_back(plan.target);
  for (const auto& [from, to] : plan.moves) touched.insert(touched.end(), {from, to});
  commitWaitingTouching(touched);
  std::string workDir = workDirFor(directoryPart(plan.target));
  platform::EntryStatus target = platform::entryStatus(plan.target);
  bool targetExists = target.kind == platform::EntryKind::REGULAR;
  if (!plannable(plan) || (!targetExists && target.kind != platform::EntryKind::MISSING) ||
      !ensureWorkDir(workDir)) {
    core::logProblem("+Nothing joined to " + plan.target + ": it or the work directory is not usable");
    return JoinOutcome::FAILED;
  }
  Intent intent;
  intent.newPath = workDir + newWorkName(WORK_NEW);
  intent.target = plan.target;
  intent.moves = plan.moves;
  if (!changeNotes.empty()) intent.change = changeNotes.back().substr(0, INTENT_CHANGE_MAX);
  // A target that is also a source is written anew from it (its lines rewritten).
  bool rewritten = std::find(plan.sources.begin(), plan.sources.end(), plan.target) != plan.sources.end();
  std::string base = targetExists && target.size > 0 && !rewritten ? plan.target : "";
  const bool together = settling.scopes > 0;
  if (!buildJoined(plan, intent.newPath, base, !together)) return JoinOutcome::NOT_JOINED;
  for (const auto& source : plan.sources) intent.asides.emplace_back(source, workDir + newWorkName(WORK_OLD));
  if (together) {
    std::string intentPath = writeIntent(intent, false);
    if (intentPath.empty()) return JoinOutcome::FAILED;
    waitFor(intent, intentPath, targetExists);
    noteDone(plan, cache);
    if (waiting.size() >= WAITING_MAX) commitWaiting();
    return JoinOutcome::JOINED;
  }
  // The record is on the disk before any source moves.
  std::string intentPath = writeIntent(intent, true);
  if (intentPath.empty()) return JoinOutcome::FAILED;
  if (!putAsideAndCommit(intent, targetExists, intentPath)) return JoinOutcome::NOT_JOINED;
  noteDone(plan, cache);
  return JoinOutcome::JOINED;
}

LineAdded appendLineSafely(const std::string& target, const std::string& line, DirectoryCache* cache,
                           std::string* replaced) {
  std::string workDir = workDirFor(directoryPart(target));
  platform::EntryStatus status = platform::entryStatus(target);
  bool targetExists = status.kind == platform::EntryKind::REGULAR;
  if ((!targetExists && status.kind != platform::EntryKind::MISSING) || !usablePath(target))
    return LineAdded::FAILED;
  if (!ensureWorkDir(workDir)) {
    core::noteSystemError(core::systemErrorText("Cannot make the work directory", workDir));
    return LineAdded::FAILED;
  }
  std::string newPath = workDir + newWorkName(WORK_NEW);
  platform::FileHandle out;
  if (platform::createNewFile(out, newPath) != platform::FsResult::OK) {
    core::noteSystemError(core::systemErrorText("Cannot create", newPath));
    return LineAdded::FAILED;
  }
  LineAdded added = writeWithLine(out, targetExists ? target : "", line, replaced);
  const bool wanted = added == LineAdded::ADDED || added == LineAdded::REPLACED;
  const bool changed = wanted && platform::syncFile(out);
  if (wanted && !changed) core::noteSystemError(core::systemErrorText("Cannot write", newPath));
  platform::closeFile(out);
  platform::FsResult committed = !changed ? platform::FsResult::FAILED
                                 : targetExists            ? platform::renameReplacing(newPath, target)
                                                           : platform::renameNoReplace(newPath, target);
  if (changed && committed != platform::FsResult::OK)
    core::noteSystemError(core::systemErrorText("Cannot rename " + newPath + " to", target));
  if (committed != platform::FsResult::OK) {
    platform::removeName(newPath);
    return added == LineAdded::PRESENT ? LineAdded::PRESENT : LineAdded::FAILED;
  }
  platform::syncDirectory(directoryPart(target));
  if (!targetExists) noteEntryAdded(cache, directoryPart(target), namePart(target), false);
  return added;
}

namespace {

// Why a record left by another process must not be acted on; "" when it may.
// A record that is not whole is acted on (removed) only when it is ours.
std::string untrustedIntent(const std::string& intentPath, const Intent& intent, bool whole) {
  std::string workDir = directoryPart(intentPath);
  std::string problem = untrustedEntry(workDir, true);
  if (problem.empty()) problem = untrustedEntry(intentPath, false);
  if (!problem.empty() || !whole) return problem;
  problem = intentPathsProblem(intent, workDir, workNameOwner(namePart(intentPath)));
  std::vector<std::string> paths = {intent.newPath, intent.target};
  for (const auto& [one, other] : intent.asides) paths.insert(paths.end(), {one, other});
  for (const auto& [one, other] : intent.moves) paths.insert(paths.end(), {one, other});
  for (size_t i = 0; i < paths.size() && problem.empty(); ++i) problem = symlinkedComponent(paths[i], workDir);
  return problem;
}

}  // namespace

IntentResolved resolveIntent(const std::string& intentPath) {
  Intent intent;
  bool whole = readIntent(intentPath, intent);
  std::string problem = untrustedIntent(intentPath, intent, whole);
  if (!problem.empty()) {
    core::logProblem("+ERROR: " + intentPath + " is not acted on (" + problem +
                   "); everything is left as it is");
    core::noteFailure(core::RC_FILE_PROBLEM);
    return IntentResolved::REFUSED;
  }
  if (!whole) {
    platform::removeName(intentPath);
    return IntentResolved::TORN;
  }
  if (exists(intent.newPath)) {
    undo(intent, intentPath);
    core::writeLog("+Undid an interrupted join into " + intent.target);
  } else {
    finish(intent, intentPath);
    if (!intent.change.empty() && finishedChanges.insert(intent.change).second)
      core::writeLog("+" + intent.change + ": finished after an interruption");
    core::writeLog("+Finished an interrupted join into " + intent.target);
  }
  return IntentResolved::RESOLVED;
}

ChangeNote::ChangeNote(const std::string& text) { changeNotes.push_back(text); }

ChangeNote::~ChangeNote() { changeNotes.pop_back(); }

SettleTogether::SettleTogether() { ++settling.scopes; }

SettleTogether::~SettleTogether() {
  if (settling.scopes == 1) {
    commitWaiting();
    settlePending();
  }
  --settling.scopes;
}

void finishPendingChanges() {
  commitWaiting();
  settlePending();
  std::vector<std::string> open = openIntents;
  for (const auto& intentPath : open) resolveIntent(intentPath);
}

}  // namespace talmir::outbound
