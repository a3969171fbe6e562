// One message of a packet on the screen: its header texts and its wrapped text.
#pragma once

#include "packets/byte_source.h"
#include "packets/packet_index.h"

namespace talmir::packets {

constexpr const char* MESSAGE_STATUS_TEXT = "View message, PgUp/PgDn for paging, ESC=back to msg. list";

// Shows the message until the operator leaves with Escape. False when its
// text could not be read (nothing is shown then).
bool showMessage(const ByteSource& source, const PacketIndex& index, const MessageEntry& message);

}  // namespace talmir::packets
