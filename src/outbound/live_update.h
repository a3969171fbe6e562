// Keeping the node list in step with changes to the outbound made by anyone
// (the mailer, a tosser, a batch run), reading only what changed: the named
// files' nodes, or a directory that appeared, went away or whose notices
// were lost. The list is changed in place, so marks stay on their nodes.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace talmir::outbound {

// A changed name as the last notice about it left it: the notices come in
// order, so no name needs to be looked at again.
enum class NameNow : uint8_t { GONE, FILE, DIRECTORY };

struct OutboundChanges {
  std::unordered_map<std::string, std::unordered_map<std::string, NameNow>> names;  // directory -> changed names
  std::unordered_set<std::string> wholeDirs;                               // read again whole
  bool everything = false;                                                 // notices were lost: scan all
  bool empty() const { return names.empty() && wholeDirs.empty() && !everything; }
};

struct LiveUpdate {
  bool listChanged = false;
  bool scannedAll = false;
};

// Needs a scan made with outboundState.followChanges on. Calls the scan
// hooks around changes that add or remove entries.
LiveUpdate applyOutboundChanges(const OutboundChanges& changes);

// What to watch: the outbound parent (zone directories come and go there)
// and every directory the list is made of.
std::vector<std::string> followedDirectories();
// Whether the list is made of the directory's files (path with closing "/").
bool isScannedDirectory(const std::string& path);

}  // namespace talmir::outbound
