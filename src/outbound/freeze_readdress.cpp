#include <set>

#include "core/result_codes.h"
#include "core/text.h"
#include "outbound/busy_flags.h"
#include "outbound/dir_cache.h"
#include "outbound/file_ops.h"
#include "outbound/join_content.h"
#include "outbound/layout.h"
#include "outbound/mail_log.h"
#include "outbound/node_entry.h"
#include "outbound/node_status.h"
#include "outbound/operations.h"
#include "outbound/scanner.h"
#include "outbound/transaction.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

namespace {

// Freezes or unfreezes every file of the node that has such a form; answers
// how many files were renamed.
int renameNodeFiles(NodeEntry& entry, bool freeze, DirectoryCache* cache, bool& hadFiles) {
  std::vector<std::string> files = listNodeFiles(entry, cache);
  hadFiles = !files.empty();
  std::string dir = entryDirFor(entry, cache).dir;
  int wanted = freeze ? CLASS_ANY_UNFROZEN : CLASS_ANY_FROZEN;
  int renamed = 0;
  for (const auto& name : files) {
    if ((classifyOutboundFile(name) & wanted) == 0) continue;
    int result = freeze ? freezeFile(name, dir + name, cache) : unfreezeFile(name, dir + name, cache);
    if (result > 0) ++renamed;
  }
  return renamed;
}

int freezeOrUnfreeze(NodeEntry& entry, bool freeze, DirectoryCache* cache) {
  DirectoryCache local;
  DirectoryCache* c = cache ? cache : &local;
  BusyHold hold;
  if (int rc = holdBusy(entryDirFor(entry, c), c, hold); rc != core::RC_OK) {
    logNodeSkipped(addressOf(entry), rc);
    return rc == core::RC_NODE_BUSY ? rc : 2;
  }
  bool hadFiles = false;
  int renamed = renameNodeFiles(entry, freeze, c, hadFiles);
  if (!hadFiles) return 1;
  if (renamed == 0) return 2;
  logMailChange(freeze ? "Froze" : "Unfroze", addressOf(entry), "", filesText(renamed));
  if (freeze)
    applyFlavourToStatus(entry, 'X', true);
  else
    clearFlavourFlags(entry, false);  // the unfrozen files' flags return with the next scan
  return 0;
}

// A free name for a bundle at the target: its own extension, else the same
// day with another last character. "" when none is free.
std::string freeBundleName(const OutboundLocation& to, const std::string& ext, DirectoryCache* cache) {
  std::string name = to.baseName + "." + core::toLower(ext);
  if (!entryExists(cache, to.dir, name)) return name;
  for (char c : std::string("0123456789abcdefghijklmnopqrstuvwxyz")) {
    name.back() = c;
    if (!entryExists(cache, to.dir, name)) return name;
  }
  return "";
}

struct NodeMove {
  OutboundLocation from, to;
  ftn::FtnAddress target;
  PathRewrites bundles;         // bundle renames; flow lines follow them
  std::set<std::string> moved;  // bundles already renamed
  DirectoryCache* cache = nullptr;
};

// A flow file whose lines name bundles of the node: its lines rewritten and
// the bundles renamed in one change. Answers the files moved.
int moveFlowNamingBundles(const std::string& name, const std::set<std::string>& named, NodeMove& move) {
  JoinPlan plan;
  std::string targetName = move.to.baseName + "." + core::toLower(extensionOf(name));
  plan.target = move.to.dir + realEntryName(move.cache, move.to.dir, targetName);
  plan.sources = {move.from.dir + name};
  plan.rewrites = move.bundles;
  for (const auto& [from, to] : move.bundles)
    if (named.count(from) && !move.moved.count(from)) plan.moves.emplace_back(from, to);
  if (runJoin(plan, move.cache) != JoinOutcome::JOINED) return 0;
  for (const auto& [from, to] : plan.moves) move.moved.insert(from);
  return 1 + static_cast<int>(plan.moves.size());
}

int moveOneFile(const std::string& name, NodeMove& move) {
  std::string path = move.from.dir + name;
  FileClass cls = classifyOutboundFile(name);
  if (cls == CLASS_FLOW || cls == CLASS_FROZEN_FLOW) {
    std::set<std::string> named = namedPaths(path, move.bundles);
    if (!named.empty()) return moveFlowNamingBundles(name, named, move);
  }
  if (cls == CLASS_BUNDLE) {
    for (const auto& [from, to] : move.bundles) {
      if (from != path) continue;
      if (move.moved.count(from)) return 0;  // moved and counted with the flow file naming it
      return renameOutboundFile(move.cache, from, to) ? 1 : 0;
    }
  }
  std::string ext = core::toLower(extensionOf(name));
  std::string target = move.to.dir + move.to.baseName + "." + ext;
  if (cls == CLASS_PACKET || cls == CLASS_FROZEN_PACKET)
    return movePacketToNode(path, target, move.target, move.cache) > 0 ? 1 : 0;
  return moveOrMergeFile(path, target, move.cache) > 0 ? 1 : 0;
}

// Moves every file; flow files first, so that the bundles they name move with them.
int moveNodeFiles(const std::vector<std::string>& files, NodeMove& move, NodeEntry* into) {
  for (const auto& name : files) {
    if (classifyOutboundFile(name) != CLASS_BUNDLE) continue;
    std::string free = freeBundleName(move.to, extensionOf(name), move.cache);
    if (!free.empty()) move.bundles.emplace_back(move.from.dir + name, move.to.dir + free);
  }
  int moved = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& name : files) {
      FileClass cls = classifyOutboundFile(name);
      bool flow = cls == CLASS_FLOW || cls == CLASS_FROZEN_FLOW;
      if (flow != (pass == 0)) continue;
      int count = moveOneFile(name, move);
      moved += count;
      if (count == 0 || !into) continue;
      std::string ext = core::toUpper(extensionOf(name));
      applyFlavourToStatus(*into, statusLetterOfFile(name), true, ext.compare(0, 2, "$$") == 0 ? ext : "");
    }
  }
  return moved;
}

void becomeTarget(NodeEntry& entry, const ftn::FtnAddress& target, const OutboundLocation& location,
                  DirectoryCache* cache) {
  entry.zone = target.zone;
  entry.net = target.net;
  entry.node = target.node;
  entry.point = target.form == ftn::FORM_4D ? target.point : 0;
  entry.form = target.form;
  entry.pointDirName =
      target.form == ftn::FORM_4D ? namePart(location.dir.substr(0, location.dir.size() - 1)) : "";
  // The entry's first file now carries the target's base name.
  std::string moved = location.baseName + "." + core::toLower(extensionOf(entry.fileName));
  entry.fileName = realEntryName(cache, location.dir, moved);
}

}  // namespace

int freezeNode(NodeEntry& entry, DirectoryCache* cache) { return freezeOrUnfreeze(entry, true, cache); }

int unfreezeNode(NodeEntry& entry, DirectoryCache* cache) { return freezeOrUnfreeze(entry, false, cache); }

int readdressNode(NodeEntry& entry, const ftn::FtnAddress& target, size_t index, DirectoryCache* cache) {
  DirectoryCache local;
  DirectoryCache* c = cache ? cache : &local;
  ftn::FtnAddress source = addressOf(entry);
  if (!ftn::isValidAddress(target)) return core::RC_BAD_ADDRESS;
  BusyHold sourceHold, targetHold;
  if (int rc = holdBusy(entryDirFor(entry, c), c, sourceHold); rc != core::RC_OK) {
    logNodeSkipped(source, rc);
    return rc;
  }
  if (target == source) return core::RC_IDENTICAL_ADDRESSES;
  if (target.zone != source.zone) return core::RC_ZONE_MUST_MATCH;
  std::vector<std::string> files = listNodeFiles(entry, c);
  if (files.empty()) return core::RC_INVALID_COMMAND;
  NodeMove move{entryDirFor(entry, c), outboundDirFor(target, c), target, {}, {}, c};
  // The target's directory first, so that its flag can be taken before any file arrives.
  if (!move.to.ok() || !ensureDirectory(c, move.to.dir)) return core::RC_FILE_PROBLEM;
  move.to = outboundDirFor(target, c);
  if (int rc = holdBusy(move.to, c, targetHold); rc != core::RC_OK) {
    logNodeSkipped(target, rc);
    return rc;
  }
  int existing = findNodeEntry(target);
  int moved = moveNodeFiles(files, move, existing >= 0 ? &outbound::nodes[existing] : nullptr);
  if (moved > 0) logMailChange("Readdressed", source, " to " + ftn::formatAddress(target), filesText(moved));
  if (existing >= 0) {
    removeNodeEntry(index);
    return core::RC_OK;
  }
  becomeTarget(entry, target, move.to, c);
  return core::RC_OK;
}

}  // namespace talmir::outbound
