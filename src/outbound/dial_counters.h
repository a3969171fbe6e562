// The mailer's dial counters of a node ($$0-$$9, .try) and its hold, reset
// by the operator.
#pragma once

#include <cstdint>
#include <string>

#include "outbound/node_entry.h"

namespace talmir::outbound {

// which: 'n' no-connect ($$0, and ifcico's .sts), 'f' failed-connect ($$2),
// 'a' all ($$0-$$9, and the mailer's call counters .try or .sts and its hold
// .hld). 1 when the node list is empty; 0 for 'a'; for 'n' and 'f' 0 when a
// file was deleted, nonzero when there was none; 4 for another letter; 8 when
// the node is busy (the mailer counts in these files while it calls). The
// entry's Tried count and hold flag follow.
int resetDialCounters(NodeEntry& entry, char which);
// The first two bytes of a $$0 file, little-endian; 0 when unreadable.
uint16_t readDialCounter(const std::string& path);

}  // namespace talmir::outbound
