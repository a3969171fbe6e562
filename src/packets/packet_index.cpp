#include "packets/packet_index.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "charset/charset_name.h"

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

// The longest kludge or AREA line that is read.
constexpr size_t KLUDGE_LINE_MAX = 80;

// Where the first CR, LF or zero byte of `text` is (`size` without one):
// eight bytes a step where the machine is little-endian, since most lines
// of a text's head are read only to be passed.
size_t lineLength(const char* text, size_t size) {
  constexpr uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
  auto zeroBytes = [](uint64_t x) { return (x - ONES) & ~x & HIGHS; };
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= size; i += 8) {
      uint64_t word;
      std::memcpy(&word, text + i, 8);
      const uint64_t ends = zeroBytes(word) | zeroBytes(word ^ (ONES * '\r')) | zeroBytes(word ^ (ONES * '\n'));
      if (ends) return i + static_cast<size_t>(std::countr_zero(ends) / 8);
    }
  }
  while (i < size && text[i] != '\r' && text[i] != '\n' && text[i] != '\0') ++i;
  return i;
}

// Up to KLUDGE_LINE_MAX bytes of the line at `at`, ending before CR, LF or a
// zero byte: in the buffer where it lies there, else read from the source
// into `out`.
std::string_view lineAt(Stream& s, uint64_t at, char (&out)[KLUDGE_LINE_MAX]) {
  auto lineIn = [](const char* from, size_t got) { return std::string_view(from, lineLength(from, got)); };
  if (at >= s.bufferStart && at < s.bufferStart + s.bufferLength) {
    const char* from = reinterpret_cast<const char*>(s.buffer.data()) + (at - s.bufferStart);
    size_t got = static_cast<size_t>(std::min<uint64_t>(KLUDGE_LINE_MAX, s.bufferStart + s.bufferLength - at));
    std::string_view line = lineIn(from, got);
    if (line.size() < got || got == KLUDGE_LINE_MAX || at + got >= s.source.size) return line;
  }
  // The line runs past the buffer: read it whole.
  size_t got = 0;
  if (at >= s.source.size) return {};
  size_t want = static_cast<size_t>(std::min<uint64_t>(KLUDGE_LINE_MAX, s.source.size - at));
  if (!s.source.readAt(at, out, want, got)) got = 0;
  return lineIn(out, got);
}

// Only CHRS, CHARSET and CODEPAGE name a character set.
bool mayNameCharset(char first) { return first == 'C' || first == 'c'; }

// An echomail text starts with "AREA:" and its tag: kept (up to AREA_MAX)
// as the entry's fifth text.
void keepArea(std::string_view line, MessageEntry& m, std::string& store) {
  line.remove_prefix(5);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  line = line.substr(0, AREA_MAX);
  store.append(line);
  m.textLengths[AREA_TEXT] = static_cast<uint8_t>(line.size());
}

// The AREA line and the kludge lines a text starts with, where the
// character set is named: read line by line, the position moved past them.
// Stops at the first other line, a zero byte, or a line too long to read whole.
constexpr int HEAD_LINES_MAX = 32;

void readTextHead(Stream& s, MessageEntry& m, std::string& store, charset::CharsetKludges& kludges) {
  char copy[KLUDGE_LINE_MAX];
  m.textLengths[AREA_TEXT] = 0;
  for (int n = 0; n < HEAD_LINES_MAX; ++n) {
    const size_t avail = ahead(s);
    if (avail == 0) return;
    const char* p = reinterpret_cast<const char*>(here(s));
    const bool kludge = *p == 1;
    if (!kludge && (n > 0 || *p != 'A')) return;
    const size_t skip = kludge ? 1 : 0;
    // Mostly the line and its end lie in the buffer; else it is read whole.
    const size_t within = std::min(avail, KLUDGE_LINE_MAX);
    const size_t length = lineLength(p + skip, within - skip);
    const bool inBuffer = skip + length < within;
    const std::string_view text = inBuffer ? std::string_view(p + skip, length) : lineAt(s, s.pos + skip, copy);
    const bool area = !kludge && text.size() > 5 && text.substr(0, 5) == "AREA:";
    if (!kludge && !area) return;
    if (area) keepArea(text, m, store);
    if (text.size() + 1 >= KLUDGE_LINE_MAX) return;
    if (kludge && !text.empty() && mayNameCharset(text[0])) charset::noteCharsetKludge(text, kludges);
    s.pos += skip + text.size();
    const char end = inBuffer ? p[skip + length] : (ahead(s) ? static_cast<char>(*here(s)) : '\0');
    if (end != '\r' && end != '\n') return;
    ++s.pos;
  }
}

// Moves past the next zero byte; false when the data ends first. Unless the
// kludges at the top named the character set, the ^A lines on the way are
// read for it too: only they are looked at more closely, the text is
// searched as fast as for its end.
bool skipPastZero(Stream& s, charset::CharsetKludges& kludges) {
  const bool lookFurther = !kludges.named && !kludges.codepage;
  char line[KLUDGE_LINE_MAX];
  for (;;) {
    size_t n = ahead(s);
    if (n == 0) return false;
    const uint8_t* p = here(s);
    const void* zero = std::memchr(p, 0, n);
    size_t span = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) : n;
    for (const uint8_t* at = p;
         lookFurther && (at = static_cast<const uint8_t*>(std::memchr(at, 1, span - (at - p))));) {
      ++at;
      if (at < p + n && !mayNameCharset(static_cast<char>(*at))) continue;
      charset::noteCharsetKludge(lineAt(s, s.pos + static_cast<uint64_t>(at - p), line), kludges);
    }
    if (zero) {
      s.pos += span + 1;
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
  charset::CharsetKludges kludges;
  if (whole) readTextHead(s, m, store, kludges);
  whole = whole && skipPastZero(s, kludges);
  if (kludges.named || kludges.codepage)
    m.charset = static_cast<int8_t>(charset::charsetOf(kludges, charset::Charset::CP437));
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

charset::Charset charsetOf(const MessageEntry& m, charset::Charset fallback) {
  return m.charset == NO_CHARSET ? fallback : static_cast<charset::Charset>(m.charset);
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
