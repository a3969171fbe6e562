#include "outbound/operations.h"

#include <algorithm>
#include <cctype>

#include "core/log.h"
#include "core/result_codes.h"
#include "core/run_outcome.h"
#include "core/text.h"
#include "outbound/busy_flags.h"
#include "outbound/dir_cache.h"
#include "outbound/file_ops.h"
#include "outbound/join_content.h"
#include "outbound/layout.h"
#include "outbound/mail_log.h"
#include "outbound/mailer_state.h"
#include "outbound/node_entry.h"
#include "outbound/node_status.h"
#include "outbound/scanner.h"
#include "outbound/transaction.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

namespace {

constexpr size_t MARKED_PATH_MAX = 4096;

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char shownFlavour(char letter) { return upper(letter) == 'F' || upper(letter) == 'O' ? 'N' : upper(letter); }

bool endsInLo(const std::string& name) {
  std::string ext = core::toUpper(extensionOf(name));
  return ext.size() == 3 && ext.compare(1, 2, "LO") == 0;
}

// Deletes the regular files named on lines marked "^" or "#" (the mailer's
// own "delete after sending"; lines marked "~" were sent already). The flow
// file is read a line at a time; false when it cannot be read whole.
bool deleteMarkedFiles(const std::string& flowPath, DirectoryCache* cache) {
  platform::FileHandle file;
  if (!platform::openRegularForReading(file, flowPath)) return false;
  platform::ChunkReader reader;
  reader.file = &file;
  std::string line;
  while (platform::readLine(reader, line, MARKED_PATH_MAX)) {
    if (line.empty() || (line[0] != '^' && line[0] != '#')) continue;
    std::string path = flowLinePath(line);
    if (path.empty()) continue;
    if (platform::entryStatus(path).kind == platform::EntryKind::REGULAR)
      removeOutboundFile(cache, path);
    else if (platform::entryStatus(path).kind != platform::EntryKind::MISSING)
      core::logProblem("-" + path + " is no regular file, left alone");
  }
  return !reader.failed;
}

}  // namespace

bool killNodeFile(const std::string& dir, const std::string& name, DirectoryCache* cache) {
  if (endsInLo(name) && !deleteMarkedFiles(dir + name, cache)) {
    core::logProblem("+" + dir + name + " cannot be read whole: it and the files it names were left");
    core::noteFailure(core::RC_FILE_PROBLEM);
    return false;
  }
  if (removeOutboundFile(cache, dir + name)) return true;
  core::noteFailure(core::RC_FILE_PROBLEM);
  return false;
}

namespace {

const char* killWhat(int kind) {
  return kind == KILL_ALL ? " all mail" : kind == KILL_REQUESTS ? " requests" : " mail";
}

// Crash mail is meant to go now: the mailer's hold of the node's calls ends.
void liftHoldOf(NodeEntry& entry, const OutboundLocation& location, DirectoryCache* cache) {
  liftHold(addressOf(entry), location, cache);
  entry.status.held = false;
}

std::vector<std::string> pathsOfClass(const std::vector<std::string>& files, const std::string& dir,
                                      FileClass wanted) {
  std::vector<std::string> paths;
  for (const auto& name : files)
    if (classifyOutboundFile(name) == wanted) paths.push_back(dir + name);
  return paths;
}

// True when the files are one file of the target's name, or none: nothing to gather.
bool gathered(const std::vector<std::string>& paths, const std::string& target) {
  return paths.empty() || (paths.size() == 1 && core::equalsIgnoringCase(paths[0], target));
}

bool killedByKind(const std::string& name, int kind) {
  bool request = core::equalsIgnoringCase(extensionOf(name), "REQ");
  return kind == KILL_REQUESTS ? request : !(kind == KILL_MAIL && request);
}

}  // namespace

int killNodeMail(size_t index, int kind, DirectoryCache* cache, bool* leftList) {
  if (index >= outbound::nodes.size()) return core::RC_NOTHING_FOUND;
  if (kind != KILL_ALL && kind != KILL_REQUESTS && kind != KILL_MAIL) return core::RC_BAD_PARAMETER;
  DirectoryCache local;
  DirectoryCache* c = cache ? cache : &local;
  NodeEntry& entry = outbound::nodes[index];
  ftn::FtnAddress address = addressOf(entry);
  OutboundLocation location = entryDirFor(entry, c);
  std::vector<std::string> files = listNodeFiles(entry, c);
  int wanted = static_cast<int>(std::count_if(
      files.begin(), files.end(), [kind](const std::string& name) { return killedByKind(name, kind); }));
  BusyHold hold;  // not taken when there is nothing of that kind to kill
  if (int rc = wanted > 0 || files.empty() ? holdBusy(location, c, hold) : core::RC_OK; rc != core::RC_OK) {
    logNodeSkipped(address, rc);
    return rc;
  }
  if (files.empty()) return core::RC_NOTHING_FOUND;
  int killed = 0;
  for (const auto& name : files)
    if (killedByKind(name, kind) && killNodeFile(location.dir, name, c)) ++killed;
  if (killed > 0) logMailChange("Killed", address, killWhat(kind), filesText(killed));
  if (kind == KILL_ALL) {
    if (leftList)
      *leftList = true;
    else
      removeNodeEntry(index);
  } else if (kind == KILL_REQUESTS) {
    entry.status.request = false;
  } else {
    clearFlavourFlags(entry, true);
  }
  return killed == wanted ? core::RC_OK : core::RC_FILE_PROBLEM;
}

int changeFlavour(NodeEntry& entry, char letter, DirectoryCache* cache) {
  DirectoryCache local;
  DirectoryCache* c = cache ? cache : &local;
  char l = upper(letter);
  if (l == 'X') return freezeNode(entry, c) == core::RC_NODE_BUSY ? core::RC_NODE_BUSY : core::RC_OK;
  if (l == 'Z') return unfreezeNode(entry, c) == core::RC_NODE_BUSY ? core::RC_NODE_BUSY : core::RC_OK;
  if (!isFlavourLetter(l)) return core::RC_BAD_PARAMETER;
  std::vector<std::string> files = listNodeFiles(entry, c);
  OutboundLocation location = entryDirFor(entry, c);
  std::string base = location.dir + location.baseName + ".";
  std::vector<std::string> flows = pathsOfClass(files, location.dir, CLASS_FLOW),
                           packets = pathsOfClass(files, location.dir, CLASS_PACKET);
  std::string flowTarget = base + flowExtension(l), packetTarget = base + packetExtension(l);
  // A node whose mail has that flavour already is not held: nothing changes,
  // unless crash mail ends the mailer's hold.
  bool nothingToDo = !files.empty() && gathered(flows, flowTarget) && gathered(packets, packetTarget);
  bool liftsHold = l == 'C' && !files.empty() &&
                   entryExists(c, location.dir, mailerFileName(location.baseName, MailerFile::HOLD));
  BusyHold hold;
  if (int rc = nothingToDo && !liftsHold ? core::RC_OK : holdBusy(location, c, hold); rc != core::RC_OK) {
    logNodeSkipped(addressOf(entry), rc);
    return rc;
  }
  if (files.empty()) return core::RC_NOTHING_FOUND;
  ChangeNote note("Changed " + ftn::formatAddress(addressOf(entry)) + " to " + shownFlavour(l));
  // Every flow file into the one of the new flavour, every packet into its packet: one change each.
  int changed = nothingToDo ? 0
                            : gatherFiles(flows, flowTarget, JoinContent::FLOW_LINES, c) +
                                  gatherFiles(packets, packetTarget, JoinContent::PACKET, c);
  clearFlavourFlags(entry, true);
  applyFlavourToStatus(entry, l, true);
  if (changed > 0)
    logMailChange("Changed", addressOf(entry), std::string(" to ") + shownFlavour(l), filesText(changed));
  if (liftsHold) liftHoldOf(entry, location, c);
  return core::RC_OK;
}

int changeFlavourOf(NodeEntry& entry, char from, char to, int& changed, DirectoryCache* cache) {
  changed = 0;
  DirectoryCache local;
  DirectoryCache* c = cache ? cache : &local;
  char f = shownFlavour(from), t = shownFlavour(to);
  std::vector<std::pair<std::string, std::string>> renames;  // name, new name
  for (const auto& name : listNodeFiles(entry, c)) {
    FileClass cls = classifyOutboundFile(name);
    if ((cls != CLASS_FLOW && cls != CLASS_PACKET) || flavourOfFile(name) != f) continue;
    std::string renamed = setFlavourInName(name, t);
    if (!core::equalsIgnoringCase(renamed, name)) renames.emplace_back(name, renamed);
  }
  if (renames.empty()) return core::RC_OK;  // no mail of that flavour: the node is not held
  OutboundLocation location = entryDirFor(entry, c);
  BusyHold hold;
  if (int rc = holdBusy(location, c, hold); rc != core::RC_OK) {
    logNodeSkipped(addressOf(entry), rc);
    return rc;
  }
  ChangeNote note("Changed " + ftn::formatAddress(addressOf(entry)) + " " + f + " to " + t);
  for (const auto& [name, renamed] : renames)
    if (moveOrMergeFile(location.dir + name, location.dir + renamed, c) > 0) ++changed;
  if (changed > 0)
    logMailChange("Changed", addressOf(entry), std::string(" ") + f + " to " + t, filesText(changed));
  if (changed > 0 && t == 'C') liftHoldOf(entry, entryDirFor(entry, c), c);
  return core::RC_OK;
}

}  // namespace talmir::outbound
