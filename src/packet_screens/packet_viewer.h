// The packet viewer: the header, the list of messages, single messages, and
// deleting the messages the operator marked.
#pragma once

#include <string>

namespace talmir::packets {

constexpr int PACKET_CHANGED = -1;

constexpr const char* PACKET_LIST_STATUS_TEXT =
    "Select message, ENTER=view, SPACE=mark for deletion, ESC=cancel";
constexpr const char* DELETE_QUESTION = "Some mails are marked for deletion, delete them ?";
constexpr const char* PACKET_CHANGED_TEXT = "The packet was changed meanwhile, nothing was deleted";

// What the operator deleted from a packet, for the caller's log line (only
// the caller knows whose mail the packet is).
struct DeletedMessages {
  size_t count = 0;
  size_t of = 0;               // messages the packet held
  bool packetRemoved = false;  // none was left
};

// 0 when nothing was changed (also for a file shorter than a packet header);
// PACKET_CHANGED when the packet was rewritten or removed, `deleted` (when
// given) saying what went; core::RC_FILE_PROBLEM when it cannot be opened or
// read. The caller holds the node's busy flag when the packet lies in the
// outbound.
int viewPacket(const std::string& path, DeletedMessages* deleted = nullptr);

// "3 of 12 in 0000abcd.pkt", and " (none left: the packet is removed)".
std::string deletedMessagesText(const DeletedMessages& deleted, const std::string& packetName);

}  // namespace talmir::packets
