// Reading a packet once, front to back, into an index of its messages: where
// each lies and its header texts. Damaged packets are read as far as they
// go; nothing is read outside the source or the reader's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "charset/codepages.h"
#include "packets/byte_source.h"
#include "packets/packet_header.h"

namespace talmir::packets {

constexpr size_t MESSAGE_FIXED_SIZE = 14;
constexpr size_t DATE_MAX = 20;
constexpr size_t TO_USER_MAX = 36;
constexpr size_t FROM_USER_MAX = 36;
constexpr size_t SUBJECT_MAX = 72;
constexpr size_t AREA_MAX = 60;  // the echo area's tag, from the text's "AREA:" line
constexpr size_t READ_BLOCK_SIZE = 1 << 17;

// The four header texts of a message, in this order in the index's text
// store, and after them the echo area its text names (empty for netmail).
enum HeaderText : int { DATE_TEXT = 0, TO_USER_TEXT = 1, FROM_USER_TEXT = 2, SUBJECT_TEXT = 3, AREA_TEXT = 4 };
constexpr int HEADER_TEXTS = 5;

// MessageEntry.charset when no kludge names a set this reader knows.
constexpr int8_t NO_CHARSET = -1;

struct MessageEntry {
  uint64_t offset = 0;      // its fixed part
  uint64_t textOffset = 0;  // its text, after the four header texts
  uint64_t size = 0;        // from offset up to and including the text's zero byte
  uint64_t textsAt = 0;     // its header texts in the index's store, each up to its limit
  uint8_t textLengths[HEADER_TEXTS] = {0, 0, 0, 0, 0};
  bool complete = true;  // false: the data ended inside it (size runs to the end)
  // The charset::Charset its kludges (CHRS, CHARSET, CODEPAGE) name, or NO_CHARSET.
  int8_t charset = NO_CHARSET;
};

enum class PacketEnd {
  MARKER,     // the two zero bytes, perhaps followed by more data
  MISSING,    // the data ends after a whole message (or inside the marker)
  CUT_SHORT,  // the data ends inside the last message
};

struct PacketIndex {
  PacketHeader header;
  uint64_t size = 0;
  std::vector<MessageEntry> messages;
  PacketEnd end = PacketEnd::MISSING;
  uint64_t endOffset = 0;  // the end marker, or where it belongs
  // Every message's header texts one after another: one allocation for all,
  // however many messages there are.
  std::string texts;
};

std::string_view headerText(const PacketIndex& index, const MessageEntry& message, HeaderText which);
inline std::string_view dateOf(const PacketIndex& i, const MessageEntry& m) {
  return headerText(i, m, DATE_TEXT);
}
inline std::string_view toUserOf(const PacketIndex& i, const MessageEntry& m) {
  return headerText(i, m, TO_USER_TEXT);
}
inline std::string_view fromUserOf(const PacketIndex& i, const MessageEntry& m) {
  return headerText(i, m, FROM_USER_TEXT);
}
inline std::string_view subjectOf(const PacketIndex& i, const MessageEntry& m) {
  return headerText(i, m, SUBJECT_TEXT);
}
inline std::string_view areaOf(const PacketIndex& i, const MessageEntry& m) {
  return headerText(i, m, AREA_TEXT);
}
// The message's character set: what its kludges name, else `fallback`.
charset::Charset charsetOf(const MessageEntry& m, charset::Charset fallback);

enum IndexResult : int {
  INDEX_OK = 0,
  INDEX_NO_HEADER = 1,   // shorter than its header: nothing to show
  INDEX_READ_ERROR = 2,  // the source failed
};

// Every message is indexed, however many. `blockSize` is the read buffer's size.
int indexPacket(const ByteSource& source, PacketIndex& index, size_t blockSize = READ_BLOCK_SIZE);

// The text of an indexed message without its zero byte. False when it cannot be read.
bool readMessageText(const ByteSource& source, const MessageEntry& message, std::string& text);

}  // namespace talmir::packets
