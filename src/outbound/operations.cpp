#include "outbound/operations.h"

#include <cctype>

#include "core/log.h"
#include "core/result_codes.h"
#include "core/text.h"
#include "outbound/dir_cache.h"
#include "outbound/file_ops.h"
#include "outbound/flags.h"
#include "outbound/layout.h"
#include "outbound/node_entry.h"
#include "outbound/node_status.h"
#include "outbound/scanner.h"
#include "platform/files.h"

namespace talmir::outbound {

namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool endsInLo(const std::string& name) {
  std::string ext = core::toUpper(extensionOf(name));
  return ext.size() == 3 && ext.compare(1, 2, "LO") == 0;
}

// Deletes the files named on lines marked "^" or "#" (the mailer's own
// "delete after sending"); lines marked "~" were sent already.
void deleteMarkedFiles(const std::string& flowPath, DirectoryCache* cache) {
  std::string text;
  if (!platform::readWholeFile(flowPath, text)) return;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || (line[0] != '^' && line[0] != '#')) continue;
    std::string path = line.substr(1);
    if (size_t cr = path.find('\r'); cr != std::string::npos) path.resize(cr);
    if (!path.empty()) removeOutboundFile(cache, path);
  }
}

}  // namespace

void killNodeFile(const std::string& dir, const std::string& name, DirectoryCache* cache) {
  if (endsInLo(name)) deleteMarkedFiles(dir + name, cache);
  removeOutboundFile(cache, dir + name);
}

int killNodeMail(size_t index, int kind, DirectoryCache* cache) {
  if (index >= outbound::nodes.size()) return core::RC_NOTHING_FOUND;
  if (kind != KILL_ALL && kind != KILL_REQUESTS && kind != KILL_MAIL) return core::RC_BAD_PARAMETER;
  DirectoryCache local;
  DirectoryCache* c = cache ? cache : &local;
  NodeEntry& entry = outbound::nodes[index];
  BusyHold hold;
  if (!holdBusy(entryDirFor(entry, c), c, hold)) return core::RC_NODE_BUSY;
  std::vector<std::string> files = listNodeFiles(entry, c);
  if (files.empty()) return core::RC_NOTHING_FOUND;
  std::string dir = entryDirFor(entry, c).dir;
  for (const auto& name : files) {
    bool request = core::equalsIgnoringCase(extensionOf(name), "REQ");
    if (kind == KILL_REQUESTS) {
      if (request) removeOutboundFile(c, dir + name);
    } else if (kind == KILL_ALL || !request) {
      killNodeFile(dir, name, c);
    }
  }
  if (kind == KILL_ALL) {
    removeNodeEntry(index);
  } else if (kind == KILL_REQUESTS) {
    entry.status[STATUS_POS_REQUEST] = '-';
  } else {
    char request = entry.status[STATUS_POS_REQUEST];
    entry.status = STATUS_EMPTY;
    entry.status[STATUS_POS_REQUEST] = request;
  }
  return core::RC_OK;
}

int changeFlavour(NodeEntry& entry, char letter, DirectoryCache* cache) {
  DirectoryCache local;
  DirectoryCache* c = cache ? cache : &local;
  char l = upper(letter);
  if (l == 'X') return freezeNode(entry, c) == core::RC_NODE_BUSY ? core::RC_NODE_BUSY : core::RC_OK;
  if (l == 'Z') return unfreezeNode(entry, c) == core::RC_NODE_BUSY ? core::RC_NODE_BUSY : core::RC_OK;
  BusyHold hold;
  if (!holdBusy(entryDirFor(entry, c), c, hold)) return core::RC_NODE_BUSY;
  if (!isFlavourLetter(l)) return core::RC_BAD_PARAMETER;
  std::vector<std::string> files = listNodeFiles(entry, c);
  if (files.empty()) return core::RC_NOTHING_FOUND;

  OutboundLocation location = entryDirFor(entry, c);
  const std::string& dir = location.dir;
  std::string transientFlow = dir + location.baseName + ".!lo";
  std::string transientPacket = dir + location.baseName + ".!ut";
  for (const auto& name : files) {
    FileClass cls = classifyOutboundFile(name);
    if (cls == CLASS_FLOW) mergeFileInto(dir + name, transientFlow, JoinKind::FLOW_LINES, c);
    if (cls == CLASS_PACKET) mergeFileInto(dir + name, transientPacket, JoinKind::PACKET, c);
  }
  for (size_t pos = 0; pos < STATUS_POS_REQUEST; ++pos) entry.status[pos] = '-';
  applyFlavourToStatus(entry, l, true);

  std::pair<std::string, std::string> moves[] = {
      {transientFlow, dir + location.baseName + "." + flowExtension(l)},
      {transientPacket, dir + location.baseName + "." + packetExtension(l)}};
  for (const auto& [transient, to] : moves) {
    if (!entryExists(c, dir, namePart(transient))) continue;
    // The joins went into a transient name left in another case, if there was one.
    std::string from = dir + realEntryName(c, dir, namePart(transient));
    // A transient name is sent by nobody: say so when it cannot be given its real name.
    if (moveOrMergeFile(from, to, c) < 0)
      core::writeLog("+ERROR: " + from + " could not be renamed to " + to);
  }
  return core::RC_OK;
}

}  // namespace talmir::outbound
