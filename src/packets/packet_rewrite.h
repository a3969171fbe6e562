// Writing a packet without some of its messages, and putting that in the
// packet's place in one step.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "packets/byte_source.h"
#include "packets/packet_file.h"
#include "packets/packet_index.h"

namespace talmir::packets {

using ByteSink = std::function<bool(const void* data, size_t size)>;

// The header, every message whose `remove` flag is not set, byte for byte,
// and the end: the marker and whatever followed it as read, the marker where
// it was missing, nothing after a kept message the data ended inside.
// `remove` has one flag per indexed message.
bool writePacketWithout(const ByteSource& source, const PacketIndex& index, const std::vector<bool>& remove,
                        const ByteSink& sink);

// The temporary name a packet is rewritten under: its last three characters
// replaced by "qzp" and this process's id, a name no mailer sends and the
// next scan removes once this process is gone.
std::string rewriteNameFor(const std::string& path);

enum RewriteResult : int {
  REWRITE_DONE = 0,      // the packet holds the kept messages
  REWRITE_REMOVED = 1,   // no message was kept: the packet is gone
  REWRITE_CHANGED = -1,  // someone changed the packet since it was read: left alone
  REWRITE_FAILED = -2,   // the new file could not be written: the packet left alone
};

// Writes the packet anew beside it and renames that over it, so a crash
// leaves the old packet or the new one. The caller holds the node's busy flag.
int deleteMessages(const OpenPacket& packet, const PacketIndex& index, const std::vector<bool>& remove);

}  // namespace talmir::packets
