#include "packets/message_wrap.h"

#include <algorithm>

namespace talmir::packets {

std::vector<std::string> wrapMessageText(std::string_view text, int width) {
  const size_t full = static_cast<size_t>(std::max(width, 1));
  std::vector<std::string> rows;
  std::string row;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0') break;
    if (c == '\r' || c == '\n') {
      rows.push_back(std::move(row));
      row.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    if (row.size() == full) {
      if (c == ' ') {
        rows.push_back(std::move(row));
        row.clear();
        continue;
      }
      size_t blank = row.rfind(' ');
      std::string next = blank == std::string::npos ? std::string() : row.substr(blank + 1);
      if (blank != std::string::npos) row.resize(blank);
      rows.push_back(std::move(row));
      row = std::move(next);
    }
    row += c;
  }
  if (!row.empty()) rows.push_back(std::move(row));
  return rows;
}

}  // namespace talmir::packets
