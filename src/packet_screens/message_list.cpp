#include "packet_screens/message_list.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <vector>

#include "charset/char_width.h"
#include "charset/utf8.h"
#include "packets/message_wrap.h"

namespace talmir::packets {

namespace {

constexpr int NUMBER_COLUMNS = 3;
constexpr int AREA_COLUMNS_MAX = 20;
constexpr int NARROW_NAME = 15;
constexpr int SUBJECT_WANTED = 20;
// No header text the index keeps is longer.
constexpr size_t FIELD_BYTES_MAX = std::max({SUBJECT_MAX, FROM_USER_MAX, TO_USER_MAX, AREA_MAX});

// The list's text is UTF-8 (the selector runs with LIST_UTF8).
void appendListChar(std::string& out, char32_t c) { charset::appendUtf8(out, c); }

// Every byte of an 8-bit set as the list shows it, worked out once per set:
// a list of many thousand messages is built without a table search a byte.
// Each of these characters takes one column.
struct ShownBytes {
  char text[256][4];
  uint8_t length[256];
};

std::vector<ShownBytes> buildShownBytes() {
  std::vector<ShownBytes> tables(charset::CHARSET_COUNT);
  for (int i = 0; i < charset::CHARSET_COUNT; ++i)
    for (int b = 0; b < 256; ++b) {
      std::string shown;
      appendListChar(shown, shownChar(charset::byteToUnicode(static_cast<charset::Charset>(i), uint8_t(b))));
      tables[i].length[b] = static_cast<uint8_t>(std::min<size_t>(shown.size(), 4));
      std::copy_n(shown.data(), tables[i].length[b], tables[i].text[b]);
    }
  return tables;
}

const ShownBytes& shownBytes(charset::Charset set) {
  static const std::vector<ShownBytes> tables = buildShownBytes();
  return tables[static_cast<size_t>(set)];
}

// How many bytes from `text` on are printable ASCII (0x20-0x7E), eight at a
// step where the machine is little-endian.
size_t printableRun(const char* text, size_t size) {
  constexpr uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
  auto zeroBytes = [](uint64_t x) { return (x - ONES) & ~x & HIGHS; };
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= size; i += 8) {
      uint64_t word;
      std::memcpy(&word, text + i, 8);
      // A high bit, a byte below 0x20 (0x60 added carries into no high bit
      // of its own: checked on the bytes without one), or 0x7F.
      const uint64_t low = word & ~HIGHS;
      const uint64_t other = (word & HIGHS) | (((low + ONES * 0x60) & HIGHS) ^ HIGHS) | zeroBytes(word ^ (ONES * 0x7F));
      if (other) return i + static_cast<size_t>(std::countr_zero(other) / 8);
    }
  }
  while (i < size && static_cast<unsigned char>(text[i]) >= 0x20 && static_cast<unsigned char>(text[i]) < 0x7F) ++i;
  return i;
}

// The text in exactly `columns` columns: cut (a wide character that would
// stand half outside is left out) or filled with blanks.
void appendField(std::string& row, std::string_view bytes, charset::Charset set, int columns) {
  int used = 0;
  if (set != charset::Charset::UTF8) {
    // A header text is at most SUBJECT_MAX bytes: written on the stack
    // without a check a byte, appended at once.
    const ShownBytes& shown = shownBytes(set);
    bytes = bytes.substr(0, std::min<size_t>(static_cast<size_t>(columns), FIELD_BYTES_MAX));
    used = static_cast<int>(bytes.size());
    // Printable ASCII is itself in every set: most names are copied whole.
    if (printableRun(bytes.data(), bytes.size()) == bytes.size()) {
      row.append(bytes);
    } else {
      char text[4 * FIELD_BYTES_MAX];
      char* out = text;
      for (unsigned char b : bytes) {
        std::memcpy(out, shown.text[b], 4);
        out += shown.length[b];
      }
      row.append(text, static_cast<size_t>(out - text));
    }
  } else {
    for (char32_t c : charset::decodeUtf8(bytes)) {
      c = shownChar(c);
      const int w = charset::charColumns(c);
      if (used + w > columns) break;  // a mark (no column) stays with its base
      appendListChar(row, c);
      used += w;
    }
  }
  row.append(static_cast<size_t>(columns - used), ' ');
}

void appendRow(std::string& row, size_t number, const PacketIndex& index, const MessageEntry& message,
               const ListColumns& columns, charset::Charset fallback) {
  const charset::Charset set = charsetOf(message, fallback);
  // Room for the longest form of every character: the row is never moved.
  row.reserve(row.size() + 24 + 4 * static_cast<size_t>(columns.area + 2 * columns.name + columns.subject));
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  (void)ec;
  const size_t length = static_cast<size_t>(end - digits);
  if (length < NUMBER_COLUMNS) row.append(NUMBER_COLUMNS - length, '0');
  row.append(digits, length);
  row += ' ';
  if (columns.area) {
    appendField(row, areaOf(index, message), set, columns.area);
    row += ' ';
  }
  appendField(row, fromUserOf(index, message), set, columns.name);
  row += ' ';
  appendField(row, toUserOf(index, message), set, columns.name);
  row += ' ';
  appendField(row, subjectOf(index, message), set, columns.subject);
}

}  // namespace

ListColumns listColumns(const PacketIndex& index, int width) {
  ListColumns c;
  for (const MessageEntry& m : index.messages)
    c.area = std::max(c.area, static_cast<int>(std::min<size_t>(areaOf(index, m).size(), AREA_COLUMNS_MAX)));
  auto subjectRoom = [&] {
    return width - (NUMBER_COLUMNS + 1) - (c.area ? c.area + 1 : 0) - 2 * (c.name + 1);
  };
  if (c.area && subjectRoom() < SUBJECT_WANTED) c.name = NARROW_NAME;
  c.subject = std::max(subjectRoom(), 1);
  return c;
}

std::string messageRowText(size_t number, const PacketIndex& index, const MessageEntry& message,
                           const ListColumns& columns, charset::Charset fallback) {
  std::string row;
  appendRow(row, number, index, message, columns, fallback);
  return row;
}

ui::ListItems messageListRows(const PacketIndex& index, int width, charset::Charset fallback,
                              const ui::ListAction& open) {
  const ListColumns columns = listColumns(index, width);
  ui::ListItems rows(index.messages.size());
  std::string scratch;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Built in one buffer, kept in a string of its own size.
    scratch.clear();
    appendRow(scratch, i, index, index.messages[i], columns, fallback);
    rows[i].text = scratch;
    rows[i].type = ui::ENTRY_ACTION;
    rows[i].action = open;
  }
  return rows;
}

}  // namespace talmir::packets
