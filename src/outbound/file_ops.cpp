#include "outbound/file_ops.h"

#include "core/log.h"
#include "core/result_codes.h"
#include "core/run_outcome.h"
#include "core/system_error.h"
#include "core/text.h"
#include "outbound/dir_cache.h"
#include "outbound/layout.h"
#include "outbound/work_dir.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

namespace {

bool joinContentOf(const std::string& name, JoinContent& content) {
  switch (classifyOutboundFile(name)) {
    case CLASS_FLOW:
    case CLASS_REQUEST:
    case CLASS_FROZEN_FLOW:
    case CLASS_FROZEN_REQUEST:
      content = JoinContent::FLOW_LINES;
      return true;
    case CLASS_PACKET:
    case CLASS_FROZEN_PACKET:
      content = JoinContent::PACKET;
      return true;
    default:
      return false;  // no join for this kind
  }
}

int failed(int result) {
  core::noteFailure(core::RC_FILE_PROBLEM);
  return result;
}

// A name that is there but no regular file is never opened, renamed or removed.
bool isRegular(const std::string& path, const platform::EntryStatus& status) {
  if (status.kind == platform::EntryKind::REGULAR) return true;
  if (status.kind != platform::EntryKind::MISSING)
    core::logProblem("-" + path + " is no regular file, left alone");
  return false;
}

int moveInto(const std::string& source, const std::string& target, bool replace, int result,
             DirectoryCache* cache) {
  platform::FsResult moved =
      replace ? platform::renameReplacing(source, target) : platform::renameNoReplace(source, target);
  if (moved != platform::FsResult::OK) {
    core::noteSystemError(core::systemErrorText("Cannot rename " + source + " to", target));
    return failed(MERGE_FAILED);
  }
  if (replace)
    noteEntryRemoved(cache, directoryPart(source), namePart(source));
  else
    noteEntryRenamed(cache, source, target);
  return result;
}

// Joins the source into the target and keeps the source (appendFlowLines, appendPacket).
bool joinKeepingSource(const std::string& source, const std::string& target, JoinContent content) {
  platform::EntryStatus status = platform::entryStatus(target);
  if (status.kind != platform::EntryKind::REGULAR || !ensureWorkDir(workDirFor(directoryPart(target))))
    return false;
  std::string newPath = workDirFor(directoryPart(target)) + newWorkName(WORK_NEW);
  platform::FileHandle out;
  if (platform::createNewFile(out, newPath) != platform::FsResult::OK) return false;
  bool built = content == JoinContent::FLOW_LINES ? writeFlowJoin(out, target, {source}, {})
                                                  : writePacketJoin(out, target, {source});
  built = built && platform::syncFile(out);
  platform::closeFile(out);
  if (built && platform::renameReplacing(newPath, target) == platform::FsResult::OK) {
    platform::syncDirectory(directoryPart(target));
    return true;
  }
  platform::removeName(newPath);
  return false;
}

}  // namespace

int moveOrMergeFile(const std::string& source, const std::string& target, DirectoryCache* cache) {
  commitWaitingTouching({source, target});
  std::string dir = directoryPart(target);
  std::string targetPath = dir + realEntryName(cache, dir, namePart(target));
  if (targetPath == source) return MERGE_FAILED;
  // A source this command's listing read as a regular file (not a link) needs
  // no second look before a plain rename; a rename never follows a link anyway.
  bool listedRegular = listedKind(cache, source) == SLOT_REGULAR;
  platform::EntryStatus from;
  if (!listedRegular) {
    from = platform::entryStatus(source);
    if (!isRegular(source, from)) return failed(MERGE_FAILED);
  }
  // A name this program creates is lower case. A target the listing does not
  // know is renamed to at once: the rename refuses a name that came meanwhile.
  std::string newPath = dir + core::toLower(namePart(target));
  if (cache && slotNamed(cachedDirectory(*cache, dir), namePart(target)) < 0) {
    platform::FsResult moved = platform::renameNoReplace(source, newPath);
    if (moved == platform::FsResult::OK) {
      noteEntryRenamed(cache, source, newPath);
      return MERGE_MOVED;
    }
    if (moved != platform::FsResult::EXISTS) return failed(MERGE_FAILED);
    noteEntryAdded(cache, dir, namePart(newPath), false);  // made meanwhile: joined below
    targetPath = newPath;
  }
  if (listedRegular) {
    from = platform::entryStatus(source);
    if (!isRegular(source, from)) return failed(MERGE_FAILED);
  }
  platform::EntryStatus to = platform::entryStatus(targetPath);
  if (to.kind == platform::EntryKind::MISSING) return moveInto(source, newPath, false, MERGE_MOVED, cache);
  if (!isRegular(targetPath, to)) return failed(MERGE_FAILED);
  if (to.size == 0) return moveInto(source, targetPath, true, MERGE_REPLACED_EMPTY, cache);
  if (from.size == 0) {
    if (platform::removeName(source) != platform::FsResult::OK) return failed(MERGE_FAILED);
    noteEntryRemoved(cache, directoryPart(source), namePart(source));
    return MERGE_SOURCE_EMPTY;
  }
  JoinPlan plan;
  if (!joinContentOf(namePart(targetPath), plan.content)) {
    core::logProblem("+" + source + " not joined to " + targetPath + ", both kept");
    return failed(MERGE_NOT_JOINED);
  }
  plan.target = targetPath;
  plan.sources = {source};
  switch (runJoin(plan, cache)) {
    case JoinOutcome::JOINED:
      return MERGE_JOINED;
    case JoinOutcome::NOT_JOINED:
      return failed(MERGE_NOT_JOINED);
    default:
      return failed(MERGE_FAILED);
  }
}

int gatherFiles(const std::vector<std::string>& sources, const std::string& target, JoinContent content,
                DirectoryCache* cache, const PathRewrites& rewrites,
                const std::vector<std::pair<std::string, std::string>>& moves,
                const std::optional<ftn::FtnAddress>& destination) {
  std::vector<std::string> touched = sources;
  touched.push_back(target);
  commitWaitingTouching(touched);
  std::string dir = directoryPart(target);
  std::string targetPath = dir + realEntryName(cache, dir, namePart(target));
  // Lines to rewrite and headers to address need a join even where a rename would do.
  const bool rename = rewrites.empty() && moves.empty() && !destination;
  // One source and a target the listing does not know: a rename.
  if (rename && cache && sources.size() == 1 && sources[0] != targetPath &&
      slotNamed(cachedDirectory(*cache, dir), namePart(target)) < 0)
    return moveOrMergeFile(sources[0], target, cache) > 0 ? 1 : 0;
  JoinPlan plan;
  plan.content = content;
  plan.rewrites = rewrites;
  plan.moves = moves;
  plan.destination = destination;
  std::vector<std::string> empty;
  for (const auto& source : sources) {
    if (source == targetPath) continue;
    platform::EntryStatus status = platform::entryStatus(source);
    if (!isRegular(source, status)) continue;
    (status.size > 0 ? plan.sources : empty).push_back(source);
  }
  platform::EntryStatus to = platform::entryStatus(targetPath);
  int handled = 0;
  // An empty flow file is a poll: with nothing else to go there, the first
  // one takes the target's name; the others go, the target carries their call.
  if (plan.sources.empty() && to.kind == platform::EntryKind::MISSING && !empty.empty()) {
    if (moveOrMergeFile(empty.front(), target, cache) > 0) ++handled;
    empty.erase(empty.begin());
  }
  for (const auto& source : empty)
    if (platform::removeName(source) == platform::FsResult::OK) {
      noteEntryRemoved(cache, directoryPart(source), namePart(source));
      ++handled;
    }
  if (plan.sources.empty()) return handled;
  if (rename && to.kind == platform::EntryKind::MISSING && plan.sources.size() == 1)
    return moveOrMergeFile(plan.sources[0], target, cache) > 0 ? handled + 1 : handled;
  plan.target = to.kind == platform::EntryKind::MISSING ? dir + core::toLower(namePart(target)) : targetPath;
  if (runJoin(plan, cache) != JoinOutcome::JOINED) return failed(handled);
  return handled + static_cast<int>(plan.sources.size());
}

bool appendFlowLines(const std::string& source, const std::string& target) {
  return joinKeepingSource(source, target, JoinContent::FLOW_LINES);
}

bool appendPacket(const std::string& source, const std::string& target) {
  return joinKeepingSource(source, target, JoinContent::PACKET);
}

namespace {

int renameExtension(const std::string& name, const std::string& path, bool freeze, DirectoryCache* cache) {
  FileClass cls = classifyOutboundFile(name);
  int wanted = freeze ? CLASS_ANY_UNFROZEN : CLASS_ANY_FROZEN;
  if ((cls & wanted) == 0) return 0;
  std::string ext = extensionOf(name);
  std::string newExt = freeze ? frozenExtension(ext) : unfrozenExtension(ext);
  std::string dir = directoryPart(path);
  return moveOrMergeFile(dir + name, dir + baseOf(name) + "." + newExt, cache);
}

}  // namespace

int freezeFile(const std::string& name, const std::string& path, DirectoryCache* cache) {
  return renameExtension(name, path, true, cache);
}

int unfreezeFile(const std::string& name, const std::string& path, DirectoryCache* cache) {
  return renameExtension(name, path, false, cache);
}

namespace {

// A bundle the node's flow files name moves with their lines rewritten in
// the same change, so that no line is left naming a file that is gone.
int moveNamedBundle(const std::string& from, const std::string& to, const ftn::FtnAddress& node,
                    const std::string& dir, DirectoryCache* cache) {
  PathRewrites rename = {{from, to}};
  std::vector<std::string> naming;
  for (const auto& name : listNodeFiles(node, cache)) {
    FileClass cls = classifyOutboundFile(name);
    bool flow = cls == CLASS_FLOW || cls == CLASS_FROZEN_FLOW;
    if (flow && !namedPaths(dir + name, rename).empty()) naming.push_back(dir + name);
  }
  if (naming.empty()) return moveOrMergeFile(from, to, cache);
  if (platform::entryStatus(to).kind != platform::EntryKind::MISSING) {
    core::logProblem("+" + from + " not moved: " + to + " is taken");
    return failed(MERGE_NOT_JOINED);
  }
  for (size_t i = 0; i < naming.size(); ++i) {
    JoinPlan plan{naming[i], JoinContent::FLOW_LINES, {naming[i]}, rename, {}, {}};
    if (i == 0) plan.moves = rename;
    if (runJoin(plan, cache) != JoinOutcome::JOINED) return failed(i == 0 ? MERGE_FAILED : MERGE_MOVED);
  }
  return MERGE_MOVED;
}

}  // namespace

int movePacketToNode(const std::string& source, const std::string& target, const ftn::FtnAddress& node,
                     DirectoryCache* cache) {
  commitWaitingTouching({source, target});
  platform::EntryStatus from = platform::entryStatus(source);
  // Nothing to address in an empty packet; anything but a file is left alone there.
  if (from.kind != platform::EntryKind::REGULAR || from.size == 0)
    return moveOrMergeFile(source, target, cache);
  std::string dir = directoryPart(target);
  std::string targetPath = dir + realEntryName(cache, dir, namePart(target));
  if (targetPath == source) return MERGE_FAILED;
  platform::EntryStatus to = platform::entryStatus(targetPath);
  if (to.kind == platform::EntryKind::MISSING) targetPath = dir + core::toLower(namePart(target));
  JoinPlan plan;
  plan.target = targetPath;
  plan.content = JoinContent::PACKET;
  plan.sources = {source};
  plan.destination = node;
  switch (runJoin(plan, cache)) {
    case JoinOutcome::JOINED:
      return to.kind == platform::EntryKind::REGULAR && to.size > 0 ? MERGE_JOINED : MERGE_MOVED;
    case JoinOutcome::NOT_JOINED:
      return failed(MERGE_NOT_JOINED);
    default:
      return failed(MERGE_FAILED);
  }
}

int moveFileToAddress(const std::string& name, const ftn::FtnAddress& source, const ftn::FtnAddress& target,
                      DirectoryCache* cache) {
  OutboundLocation from = outboundDirFor(source, cache);
  OutboundLocation to = outboundDirFor(target, cache);
  if (!from.ok() || !to.ok() || !ensureDirectory(cache, to.dir)) return failed(MERGE_FAILED);
  std::string ext = core::toLower(extensionOf(name));
  std::string toPath = to.dir + to.baseName + "." + ext;
  if (classifyOutboundFile(name) == CLASS_BUNDLE)
    return moveNamedBundle(from.dir + name, toPath, source, from.dir, cache);
  if (classifyOutboundFile(name) & (CLASS_PACKET | CLASS_FROZEN_PACKET))
    return movePacketToNode(from.dir + name, toPath, target, cache);
  return moveOrMergeFile(from.dir + name, toPath, cache);
}

}  // namespace talmir::outbound
