// The node list: one NodeEntry per destination with pending mail, rebuilt
// from the outbound directories by every scan. The list itself is
// outbound::nodes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "outbound/node_entry.h"

namespace talmir::outbound {

// Rebuilds the node list from the main outbound, the zone directories and
// their point directories; always answers 0.
int scanOutbound();

// Sets what one file's flavour letter says in the entry's status. With keep
// false the status is reset first.
// counterExtension is a dial counter's extension ("$$0") or empty; for $$0
// the node's no-connect count is read into `tries`.
void applyFlavourToStatus(NodeEntry& entry, char letter, bool keep, const std::string& counterExtension = "");

// (bytes, files) waiting in the entry's file `fileName`: a flow file counts
// the files it lists (lines marked "~" are sent and count nothing).
std::pair<uint32_t, uint16_t> measureOutboundFile(const NodeEntry& entry);

struct DirectoryCache;

// A directory the last scan walked: a zone's directory (pointDir empty) or
// a point directory in it, path with closing "/".
struct ScannedDirectory {
  uint16_t zone = 0;
  std::string path;
  std::string pointDir;  // as on disk
  uint16_t zoneDir = 0;  // NodeEntry::zoneDir of its entries
  uint16_t variant = 0;  // which spelling in case of the same path
};

// The entries these names of one directory make, as a full scan would make
// them, read from `listings` (kept in step with the directory).
std::vector<NodeEntry> scanNames(DirectoryCache& listings, const ScannedDirectory& dir,
                                 const std::vector<std::string_view>& names);
// The address key (zone, net, node, point in 16 bits each) and form of the
// node a file name in that directory stands for.
uint64_t nodeKeyOfName(uint16_t zone, std::string_view name, const std::string& pointDir, uint16_t& form);
// "xxxxxxxx.pnt" in any case.
bool isPointDirectory(std::string_view name);

// Stable sort by zone, net, node, point.
void sortNodeList();
void removeNodeEntry(size_t index);
// Removes many entries in one pass (a command over many nodes): removing
// them one at a time moves the rest of the list each time.
void removeNodeEntries(std::vector<size_t> indexes);
// Index of the listed entry with this address (all five parts), or -1.
int findNodeEntry(const ftn::FtnAddress& address);

// The local day of a modification time (seconds since the epoch).
CalendarDate calendarDateOf(int64_t modifiedSeconds);

}  // namespace talmir::outbound
