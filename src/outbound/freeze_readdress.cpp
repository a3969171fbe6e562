#include "core/result_codes.h"
#include "core/text.h"
#include "outbound/dir_cache.h"
#include "outbound/file_ops.h"
#include "outbound/flags.h"
#include "outbound/layout.h"
#include "outbound/node_entry.h"
#include "outbound/node_status.h"
#include "outbound/operations.h"
#include "outbound/scanner.h"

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
  if (!holdBusy(entryDirFor(entry, c), c, hold)) return core::RC_NODE_BUSY;
  bool hadFiles = false;
  int renamed = renameNodeFiles(entry, freeze, c, hadFiles);
  if (!hadFiles) return 1;
  if (renamed == 0) return 2;
  if (freeze)
    applyFlavourToStatus(entry, 'X', true);
  else
    entry.status = STATUS_EMPTY;  // the unfrozen files' flags return with the next scan
  return 0;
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
  if (!holdBusy(entryDirFor(entry, c), c, sourceHold)) return core::RC_NODE_BUSY;
  if (target == source) return core::RC_IDENTICAL_ADDRESSES;
  if (!holdBusy(outboundDirFor(target, c), c, targetHold)) return core::RC_NODE_BUSY;
  if (target.zone != source.zone) return core::RC_ZONE_MUST_MATCH;
  int existing = findNodeEntry(target);
  std::vector<std::string> files = listNodeFiles(entry, c);
  if (files.empty()) return core::RC_INVALID_COMMAND;

  for (const auto& name : files) {
    if (moveFileToAddress(name, source, target, c) <= 0 || existing < 0) continue;
    NodeEntry& into = outbound::nodes[existing];
    std::string ext = core::toUpper(extensionOf(name));
    std::string counter = ext.compare(0, 2, "$$") == 0 ? ext : std::string();
    applyFlavourToStatus(into, statusLetterOfFile(name), true, counter);
  }
  if (existing >= 0) {
    removeNodeEntry(index);
    return core::RC_OK;
  }
  OutboundLocation location = outboundDirFor(target, c);
  entry.zone = target.zone;
  entry.net = target.net;
  entry.node = target.node;
  entry.point = target.form == ftn::FORM_4D ? target.point : 0;
  entry.form = target.form;
  entry.pointDirName =
      target.form == ftn::FORM_4D ? namePart(location.dir.substr(0, location.dir.size() - 1)) : "";
  // The entry's first file now carries the target's base name.
  std::string moved = location.baseName + "." + core::toLower(extensionOf(entry.fileName));
  entry.fileName = realEntryName(c, location.dir, moved);
  return core::RC_OK;
}

}  // namespace talmir::outbound
