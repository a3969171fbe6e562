// Node operations on the node list's entries: kill, change flavour, freeze,
// unfreeze, readdress. Every one holds the node's busy flag while it changes
// files (a busy node is refused with core::RC_NODE_BUSY and logged), touches
// only files listNodeFiles knows, and logs what it changed
// (outbound/mail_log.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ftn/address.h"
#include "outbound/node_entry.h"

namespace talmir::outbound {

struct DirectoryCache;

enum KillKind : int {
  KILL_ALL = 0,
  KILL_REQUESTS = 1,
  KILL_MAIL = 2,
};

// Deletes one file of a node (in `dir`, closing "/"); a flow file, frozen or
// not, first takes the files its "^" and "#" lines name with it. False (logged
// and noted) when the file, or a flow file's lines, could not be taken.
bool killNodeFile(const std::string& dir, const std::string& name, DirectoryCache* cache = nullptr);

// Index into outbound::nodes. 0, 5 (no files), 7 (a file could not be read
// or removed; the rest was done) or 8 (busy).
// With `leftList`, a node whose mail is all gone stays in the list and
// *leftList says it is to be removed (removeNodeEntries, once for many).
int killNodeMail(size_t index, int kind, DirectoryCache* cache = nullptr, bool* leftList = nullptr);

// letter: N/F, C, H, D, I; X freezes, Z unfreezes. 0, 4 (no such letter),
// 5 (no files) or 8 (busy).
int changeFlavour(NodeEntry& entry, char letter, DirectoryCache* cache = nullptr);

// Every flow file and packet of flavour `from` gets flavour `to` (letters as
// for changeFlavour, no X or Z). 0 or 8; `changed` counts the files.
int changeFlavourOf(NodeEntry& entry, char from, char to, int& changed, DirectoryCache* cache = nullptr);

// 0 done, 1 the node has no files, 2 no file was frozen (unfrozen), 8 busy.
int freezeNode(NodeEntry& entry, DirectoryCache* cache = nullptr);
int unfreezeNode(NodeEntry& entry, DirectoryCache* cache = nullptr);

// `entry` is outbound::nodes[index]. 0, 1 (no files), 3 (target not valid),
// 8 (either node busy), 11 (other zone) or 12 (same address). When the
// target is listed already, the entry at index is removed from the list.
// Bundles move with the node, and the flow lines naming them are rewritten
// in the same change.
int readdressNode(NodeEntry& entry, const ftn::FtnAddress& target, size_t index,
                  DirectoryCache* cache = nullptr);

// Readdresses the entries at `indexes` (ascending) into one target, each
// node holding its flag as readdressNode does; every file name of the target
// is written once with all the sources' content (one change each), not once
// per source. Answers how many nodes went; the entries that are to leave
// the list (their mail is the target's now) are added to `leftList`.
int readdressNodes(const std::vector<size_t>& indexes, const ftn::FtnAddress& target, DirectoryCache* cache,
                   std::vector<size_t>& leftList);

}  // namespace talmir::outbound
