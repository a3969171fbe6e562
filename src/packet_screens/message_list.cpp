#include "packet_screens/message_list.h"

#include <charconv>

namespace talmir::packets {

namespace {

// As "%-W.Ws" would write it, without a format string per row.
void appendField(std::string& row, std::string_view text, size_t width) {
  size_t n = std::min(text.size(), width);
  row.append(text, 0, n);
  row.append(width - n, ' ');
}

}  // namespace

std::string messageRowText(size_t number, const PacketIndex& index, const MessageEntry& message) {
  std::string row;
  row.reserve(80);
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  (void)ec;
  size_t length = static_cast<size_t>(end - digits);
  if (length < 3) row.append(3 - length, '0');
  row.append(digits, length);
  row += ' ';
  appendField(row, fromUserOf(index, message), 20);
  row += ' ';
  appendField(row, toUserOf(index, message), 20);
  row += ' ';
  appendField(row, subjectOf(index, message), 28);
  return row;
}

ui::ListItems messageListRows(const PacketIndex& index, const ui::ListAction& open) {
  ui::ListItems rows(index.messages.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].text = messageRowText(i, index, index.messages[i]);
    rows[i].type = ui::ENTRY_ACTION;
    rows[i].action = open;
  }
  return rows;
}

}  // namespace talmir::packets
