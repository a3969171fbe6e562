// The rows of a packet's message list.
#pragma once

#include <string>

#include "packets/packet_index.h"
#include "ui/list_selector.h"

namespace talmir::packets {

constexpr const char* MESSAGE_LIST_TITLE =
    "\xC4\xC4\xC4\xC4\xC4 FROM "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 TO "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 SUBJECT "
    "\xC4\xC4\xC4\xC4\xC4";

// "%03d %-20.20s %-20.20s %-28.28s": number from 0, from-user, to-user, subject.
std::string messageRowText(size_t number, const PacketIndex& index, const MessageEntry& message);

// One row per message, each with `open` as its action.
ui::ListItems messageListRows(const PacketIndex& index, const ui::ListAction& open);

}  // namespace talmir::packets
