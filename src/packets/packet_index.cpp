#include "packets/packet_index.h"

#include <algorithm>
#include <cstring>

namespace talmir::packets {

namespace {

// A window of the source that moves forward as the reader does.
struct Stream {
  const ByteSource& source;
  std::vector<uint8_t> buffer;
  uint64_t bufferStart = 0;
  size_t bufferLength = 0;
  uint64_t pos = 0;
  bool failed = false;
};

// How many bytes from pos are in the buffer, refilled when none are; 0 at
// the end of the source or after a failed read.
size_t ahead(Stream& s) {
  if (s.pos >= s.bufferStart && s.pos < s.bufferStart + s.bufferLength)
    return static_cast<size_t>(s.bufferStart + s.bufferLength - s.pos);
  s.bufferStart = s.pos;
  s.bufferLength = 0;
  if (s.failed || s.pos >= s.source.size) return 0;
  size_t want = static_cast<size_t>(std::min<uint64_t>(s.buffer.size(), s.source.size - s.pos));
  size_t got = 0;
  if (!s.source.readAt(s.pos, s.buffer.data(), want, got) || got == 0) {
    s.failed = true;
    return 0;
  }
  s.bufferLength = got;
  return got;
}

const uint8_t* here(const Stream& s) { return s.buffer.data() + (s.pos - s.bufferStart); }

// Copies up to `count` bytes from pos on; answers how many there were.
size_t readBytes(Stream& s, uint8_t* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    size_t n = std::min(ahead(s), count - done);
    if (n == 0) break;
    std::memcpy(out + done, here(s), n);
    s.pos += n;
    done += n;
  }
  return done;
}

enum class TextEnd { ZERO, LIMIT, END_OF_DATA };

// A header text: up to its zero byte, but never more than limit + 1 bytes;
// kept (up to the limit) at the end of `store`, its length in `kept`.
TextEnd readText(Stream& s, size_t limit, std::string& store, uint8_t& kept) {
  size_t left = limit + 1;
  size_t length = 0;
  TextEnd end = TextEnd::LIMIT;
  while (left > 0) {
    size_t n = std::min(ahead(s), left);
    if (n == 0) {
      end = TextEnd::END_OF_DATA;
      break;
    }
    const uint8_t* p = here(s);
    const void* zero = std::memchr(p, 0, n);
    size_t take = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) : n;
    size_t keep = std::min(take, limit - length);
    store.append(reinterpret_cast<const char*>(p), keep);
    length += keep;
    s.pos += zero ? take + 1 : take;
    if (zero) {
      end = TextEnd::ZERO;
      break;
    }
    left -= n;
  }
  kept = static_cast<uint8_t>(length);
  return end;
}

// Moves past the next zero byte; false when the data ends first.
bool skipPastZero(Stream& s) {
  for (;;) {
    size_t n = ahead(s);
    if (n == 0) return false;
    const uint8_t* p = here(s);
    if (const void* zero = std::memchr(p, 0, n)) {
      s.pos += static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) + 1;
      return true;
    }
    s.pos += n;
  }
}

constexpr size_t TEXT_LIMITS[4] = {DATE_MAX, TO_USER_MAX, FROM_USER_MAX, SUBJECT_MAX};

bool readHeaderTexts(Stream& s, MessageEntry& m, std::string& store) {
  m.textsAt = store.size();
  for (int i = 0; i < 4; ++i)
    if (readText(s, TEXT_LIMITS[i], store, m.textLengths[i]) == TextEnd::END_OF_DATA) return false;
  return true;
}

// One message from pos; false when the data ended inside it.
bool readMessage(Stream& s, MessageEntry& m, std::string& store) {
  m.offset = s.pos;
  uint8_t fixed[MESSAGE_FIXED_SIZE];
  bool whole = readBytes(s, fixed, sizeof fixed) == sizeof fixed && readHeaderTexts(s, m, store);
  m.textOffset = s.pos;
  whole = whole && skipPastZero(s);
  m.complete = whole;
  m.size = (whole ? s.pos : s.source.size) - m.offset;
  return whole;
}

// At a message's place: true (and the end noted) when the packet ends here.
bool atEnd(Stream& s, PacketIndex& index) {
  uint64_t start = s.pos;
  uint8_t word[2] = {1, 1};
  size_t got = readBytes(s, word, 2);
  s.pos = start;
  index.endOffset = start;
  if (got == 2 && word[0] == 0 && word[1] == 0) {
    index.end = PacketEnd::MARKER;
    return true;
  }
  // Nothing left, or a lone zero: the marker is missing or cut.
  if (got == 0 || (got == 1 && word[0] == 0)) {
    index.end = PacketEnd::MISSING;
    return true;
  }
  return false;
}

}  // namespace

int indexPacket(const ByteSource& source, PacketIndex& index, size_t blockSize) {
  index = PacketIndex{};
  index.size = source.size;
  // Never more buffer than there is data.
  size_t bufferSize =
      static_cast<size_t>(std::min<uint64_t>(std::max<size_t>(blockSize, 1), source.size + 1));
  Stream s{source, std::vector<uint8_t>(bufferSize)};
  uint8_t header[PACKET_HEADER_SIZE];
  if (readBytes(s, header, sizeof header) != sizeof header)
    return s.failed && source.size >= PACKET_HEADER_SIZE ? INDEX_READ_ERROR : INDEX_NO_HEADER;
  index.header = parsePacketHeader(header);
  // Room for a packet of kilobyte messages at once (growing a large index
  // step by step costs more than the reading), within reason for huge files.
  index.messages.reserve(static_cast<size_t>(std::min<uint64_t>(source.size / 1024, 1 << 20)));
  index.texts.reserve(static_cast<size_t>(std::min<uint64_t>(source.size / 16, 64 << 20)));
  while (!atEnd(s, index)) {
    MessageEntry& m = index.messages.emplace_back();
    if (!readMessage(s, m, index.texts)) {
      index.end = PacketEnd::CUT_SHORT;
      index.endOffset = source.size;
      break;
    }
  }
  return s.failed ? INDEX_READ_ERROR : INDEX_OK;
}

std::string_view headerText(const PacketIndex& index, const MessageEntry& message, HeaderText which) {
  uint64_t at = message.textsAt;
  for (int i = 0; i < which; ++i) at += message.textLengths[i];
  return std::string_view(index.texts).substr(at, message.textLengths[which]);
}

bool readMessageText(const ByteSource& source, const MessageEntry& message, std::string& text) {
  uint64_t end = message.offset + message.size - (message.complete ? 1 : 0);
  uint64_t start = std::min(message.textOffset, end);
  text.assign(static_cast<size_t>(end - start), '\0');
  size_t got = 0;
  if (!source.readAt(start, text.data(), text.size(), got) || got != text.size()) return false;
  return true;
}

}  // namespace talmir::packets
