#include "packet_screens/message_list.h"

#include <algorithm>
#include <charconv>

#include "charset/char_width.h"
#include "charset/cp437.h"
#include "packets/message_wrap.h"

namespace talmir::packets {

namespace {

constexpr int NUMBER_COLUMNS = 3;
constexpr int AREA_COLUMNS_MAX = 20;
constexpr int NARROW_NAME = 15;
constexpr int SUBJECT_WANTED = 20;

// The decoded text in exactly `columns` columns: cut (a wide character that
// would stand half outside is left out) or filled with blanks.
void appendField(std::u32string& row, std::string_view bytes, charset::Charset set, int columns,
                 std::u32string& scratch) {
  scratch.clear();
  charset::decodeAppend(scratch, bytes, set);
  int used = 0;
  for (char32_t c : scratch) {
    c = shownChar(c);
    const int w = charset::charColumns(c);
    if (used + w > columns) break;
    row += c;
    used += w;
  }
  row.append(static_cast<size_t>(columns - used), U' ');
}

// The list shows a row as the screen's cells take text today.
std::string listText(const std::u32string& row) {
  std::string text;
  text.reserve(row.size());
  for (char32_t c : row) text += static_cast<char>(charset::unicodeToCp437(c).value_or('?'));
  return text;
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

std::u32string messageRow(size_t number, const PacketIndex& index, const MessageEntry& message,
                          const ListColumns& columns, charset::Charset fallback) {
  const charset::Charset set = charsetOf(message, fallback);
  std::u32string row;
  row.reserve(static_cast<size_t>(NUMBER_COLUMNS + 4 + columns.area + 2 * columns.name + columns.subject));
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  (void)ec;
  const size_t length = static_cast<size_t>(end - digits);
  if (length < NUMBER_COLUMNS) row.append(NUMBER_COLUMNS - length, U'0');
  row.append(digits, end);
  row += U' ';
  std::u32string scratch;
  if (columns.area) {
    appendField(row, areaOf(index, message), set, columns.area, scratch);
    row += U' ';
  }
  appendField(row, fromUserOf(index, message), set, columns.name, scratch);
  row += U' ';
  appendField(row, toUserOf(index, message), set, columns.name, scratch);
  row += U' ';
  appendField(row, subjectOf(index, message), set, columns.subject, scratch);
  return row;
}

ui::ListItems messageListRows(const PacketIndex& index, int width, charset::Charset fallback,
                              const ui::ListAction& open) {
  const ListColumns columns = listColumns(index, width);
  ui::ListItems rows(index.messages.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].text = listText(messageRow(i, index, index.messages[i], columns, fallback));
    rows[i].type = ui::ENTRY_ACTION;
    rows[i].action = open;
  }
  return rows;
}

}  // namespace talmir::packets
