#include <deque>
#include <optional>
#include <set>
#include <unordered_map>

#include "core/result_codes.h"
#include "core/text.h"
#include "outbound/bundle_packets.h"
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
  ChangeNote note((freeze ? "Froze " : "Unfroze ") + ftn::formatAddress(addressOf(entry)));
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
      // Dial counters count calls to their node: they stay with it.
      if (cls == CLASS_DIAL_COUNTER) continue;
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

std::vector<std::string> flowPaths(const std::vector<std::string>& files, const std::string& dir) {
  std::vector<std::string> paths;
  for (const auto& name : files)
    if (classifyOutboundFile(name) & (CLASS_FLOW | CLASS_FROZEN_FLOW)) paths.push_back(dir + name);
  return paths;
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
  addressBundlePackets(attachedBundles(flowPaths(files, move.from.dir), move.from.dir), target);
  int existing = findNodeEntry(target);
  ChangeNote note("Readdressed " + ftn::formatAddress(source) + " to " + ftn::formatAddress(target));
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

namespace talmir::outbound {

namespace {

// One node readdressed with others into the same target.
struct GatherSource {
  size_t index = 0;
  ftn::FtnAddress address;
  OutboundLocation from;
  std::vector<std::string> files;
  int moved = 0;
};

// The sources that may go, each holding its busy flag; the others logged.
std::vector<GatherSource> takeSources(const std::vector<size_t>& indexes, const ftn::FtnAddress& target,
                                      DirectoryCache* c, std::deque<BusyHold>& holds) {
  std::vector<GatherSource> sources;
  for (size_t index : indexes) {
    GatherSource s;
    s.index = index;
    s.address = addressOf(outbound::nodes[index]);
    s.from = entryDirFor(outbound::nodes[index], c);
    int rc = core::RC_OK;
    holds.emplace_back();
    if (!ftn::isValidAddress(target))
      rc = core::RC_BAD_ADDRESS;
    else if ((rc = holdBusy(s.from, c, holds.back())) != core::RC_OK)
      ;
    else if (target == s.address)
      rc = core::RC_IDENTICAL_ADDRESSES;
    else if (target.zone != s.address.zone)
      rc = core::RC_ZONE_MUST_MATCH;
    else if ((s.files = listNodeFiles(outbound::nodes[index], c)).empty())
      rc = core::RC_INVALID_COMMAND;
    if (rc != core::RC_OK) {
      logNodeSkipped(s.address, rc);
      holds.pop_back();
      continue;
    }
    sources.push_back(std::move(s));
  }
  return sources;
}

// A free bundle name at the target that no other source has taken yet.
std::string reservedBundleName(const OutboundLocation& to, const std::string& ext, DirectoryCache* cache,
                               std::set<std::string>& taken) {
  std::string name = to.baseName + "." + core::toLower(ext);
  for (char c : std::string(" 0123456789abcdefghijklmnopqrstuvwxyz")) {
    if (c != ' ') name.back() = c;
    if (!taken.count(name) && !entryExists(cache, to.dir, name)) {
      taken.insert(name);
      return name;
    }
  }
  return "";
}

struct TargetGroup {
  std::string name;
  std::vector<std::string> paths;
  std::vector<size_t> owners;  // index into the sources, per path
};

void applyFilesTo(NodeEntry& entry, const std::vector<std::string>& files) {
  for (const auto& name : files) {
    if (classifyOutboundFile(name) == CLASS_DIAL_COUNTER) continue;
    std::string ext = core::toUpper(extensionOf(name));
    applyFlavourToStatus(entry, statusLetterOfFile(name), true, ext.compare(0, 2, "$$") == 0 ? ext : "");
  }
}

// "Readdressed 2:450/1 to 2:450/2", every source node of the group named once.
std::string readdressedText(const std::vector<GatherSource>& sources, const std::vector<size_t>& owners,
                            const ftn::FtnAddress& target) {
  std::string named;
  std::set<size_t> seen;
  for (size_t owner : owners)
    if (seen.insert(owner).second) named += (named.empty() ? "" : ", ") + ftn::formatAddress(sources[owner].address);
  return "Readdressed " + named + " to " + ftn::formatAddress(target);
}

}  // namespace

int readdressNodes(const std::vector<size_t>& indexes, const ftn::FtnAddress& target, DirectoryCache* cache,
                   std::vector<size_t>& leftList) {
  DirectoryCache local;
  DirectoryCache* c = cache ? cache : &local;
  std::deque<BusyHold> holds;
  std::vector<GatherSource> sources = takeSources(indexes, target, c, holds);
  if (sources.empty()) return 0;
  OutboundLocation to = outboundDirFor(target, c);
  BusyHold targetHold;
  int rc = !to.ok() || !ensureDirectory(c, to.dir) ? core::RC_FILE_PROBLEM : core::RC_OK;
  if (rc == core::RC_OK) to = outboundDirFor(target, c);
  if (rc == core::RC_OK) rc = holdBusy(to, c, targetHold);
  if (rc != core::RC_OK) {
    logNodeSkipped(target, rc);
    return 0;
  }
  for (const GatherSource& s : sources)
    addressBundlePackets(attachedBundles(flowPaths(s.files, s.from.dir), s.from.dir), target);
  // Bundles get free names at the target; flow lines naming them follow.
  PathRewrites bundles;
  std::vector<size_t> bundleOwners;
  std::set<std::string> taken;
  std::vector<TargetGroup> groups;
  std::unordered_map<std::string, size_t> groupOf;
  for (size_t s = 0; s < sources.size(); ++s) {
    for (const auto& name : sources[s].files) {
      // Dial counters count calls to their node: they stay with it.
      if (classifyOutboundFile(name) == CLASS_DIAL_COUNTER) continue;
      std::string path = sources[s].from.dir + name;
      if (classifyOutboundFile(name) == CLASS_BUNDLE) {
        std::string free = reservedBundleName(to, extensionOf(name), c, taken);
        if (free.empty()) continue;
        bundles.emplace_back(path, to.dir + free);
        bundleOwners.push_back(s);
        continue;
      }
      std::string targetName = to.baseName + "." + core::toLower(extensionOf(name));
      auto [it, fresh] = groupOf.try_emplace(targetName, groups.size());
      if (fresh) groups.push_back({targetName, {}, {}});
      groups[it->second].paths.push_back(path);
      groups[it->second].owners.push_back(s);
    }
  }
  // Every file of one name at the target in one change: the target is written once.
  std::set<std::string> bundlesMoved;
  for (TargetGroup& group : groups) {
    JoinContent content = JoinContent::FLOW_LINES;
    FileClass cls = classifyOutboundFile(group.name);
    bool flow = cls == CLASS_FLOW || cls == CLASS_FROZEN_FLOW;
    bool joinable = flow || cls == CLASS_REQUEST || cls == CLASS_FROZEN_REQUEST;
    if (cls == CLASS_PACKET || cls == CLASS_FROZEN_PACKET) {
      content = JoinContent::PACKET;
      joinable = true;
    }
    if (!joinable) {
      for (size_t i = 0; i < group.paths.size(); ++i)
        if (moveOrMergeFile(group.paths[i], to.dir + group.name, c) > 0) ++sources[group.owners[i]].moved;
      continue;
    }
    std::vector<std::pair<std::string, std::string>> moves;
    if (flow && !bundles.empty()) {
      std::set<std::string> named;
      for (const auto& path : group.paths)
        for (const auto& from : namedPaths(path, bundles)) named.insert(from);
      for (size_t b = 0; b < bundles.size(); ++b)
        if (named.count(bundles[b].first) && bundlesMoved.insert(bundles[b].first).second)
          moves.push_back(bundles[b]);
    }
    std::optional<ftn::FtnAddress> destination;
    if (content == JoinContent::PACKET) destination = target;
    ChangeNote note(readdressedText(sources, group.owners, target));
    int handled = gatherFiles(group.paths, to.dir + group.name, content, c, flow ? bundles : PathRewrites{},
                              moves, destination);
    if (handled == 0) {
      for (const auto& move : moves) bundlesMoved.erase(move.first);
      continue;
    }
    for (size_t owner : group.owners) ++sources[owner].moved;
    for (const auto& [from, moved] : moves)
      for (size_t b = 0; b < bundles.size(); ++b)
        if (bundles[b].first == from) ++sources[bundleOwners[b]].moved;
  }
  for (size_t b = 0; b < bundles.size(); ++b)
    if (!bundlesMoved.count(bundles[b].first) && renameOutboundFile(c, bundles[b].first, bundles[b].second))
      ++sources[bundleOwners[b]].moved;
  // The list: the target's entry takes the flavours; the sources leave it.
  int existing = findNodeEntry(target);
  int count = 0;
  for (GatherSource& s : sources) {
    ++count;
    if (s.moved > 0)
      logMailChange("Readdressed", s.address, " to " + ftn::formatAddress(target), filesText(s.moved));
    NodeEntry& entry = outbound::nodes[s.index];
    if (existing < 0) {
      becomeTarget(entry, target, to, c);
      existing = static_cast<int>(s.index);
      continue;
    }
    applyFilesTo(outbound::nodes[static_cast<size_t>(existing)], s.files);
    leftList.push_back(s.index);
  }
  return count;
}

}  // namespace talmir::outbound
