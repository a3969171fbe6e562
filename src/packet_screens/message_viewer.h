// One message of a packet on the screen: its header texts and its text, in
// the message's own character set.
#pragma once

#include "charset/codepages.h"
#include "packets/byte_source.h"
#include "packets/packet_index.h"

namespace talmir::packets {

constexpr const char* MESSAGE_STATUS_TEXT =
    "View message, PgUp/PgDn/Home/End, K=kludges, /=search, N=next, ESC=back";
constexpr const char* SEARCH_PROMPT = "Search: ";

// Shows the message until the operator leaves with Escape; its texts are
// decoded by its kludges, or as `fallback` when they name no known set.
// Kludge lines are hidden until K shows them. False when its text could not
// be read (nothing is shown then).
bool showMessage(const ByteSource& source, const PacketIndex& index, const MessageEntry& message,
                 charset::Charset fallback);

}  // namespace talmir::packets
