// The node list: one NodeEntry per destination with pending mail, rebuilt
// from the outbound directories by every scan. The list itself is
// outbound::nodes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "outbound/node_entry.h"

namespace talmir::outbound {

// Rebuilds the node list from the main outbound, the zone directories and
// their point directories; always answers 0.
int scanOutbound();

// Sets one status flag. With keep false the status is reset first.
// counterExtension is a dial counter's extension ("$$0") or empty; for $$0
// the node's no-connect count is read into `tries`.
void applyFlavourToStatus(NodeEntry& entry, char letter, bool keep, const std::string& counterExtension = "");

// (bytes, files) waiting in the entry's file `fileName`: a flow file counts
// the files it lists (lines marked "~" are sent and count nothing).
std::pair<uint32_t, uint16_t> measureOutboundFile(const NodeEntry& entry);

// Stable sort by zone, net, node, point.
void sortNodeList();
void removeNodeEntry(size_t index);
// Index of the listed entry with this address (all five parts), or -1.
int findNodeEntry(const ftn::FtnAddress& address);

// Packed date of a modification time (seconds since the epoch, local time).
uint16_t packedDate(int64_t modifiedSeconds);

}  // namespace talmir::outbound
