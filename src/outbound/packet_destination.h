// The destination in a packet's header, rewritten when the packet is moved
// to another node: a receiver that checks it (crashmail's CHECKPKTDEST)
// refuses a packet that names someone else.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ftn/address.h"

namespace talmir::outbound {

// Writes `to` into the 58-byte header's destination fields: node, net and zone of a
// type 2 header; in a type 2+ header (capability word confirmed by its copy)
// also the second zone field and the point. The packet password is cleared:
// it is the old link's secret, never to be shown to another system, and the
// new link's is not known here. The messages are not touched.
void setPacketDestination(uint8_t* header, const ftn::FtnAddress& to);

}  // namespace talmir::outbound
