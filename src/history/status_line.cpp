#include "history/status_line.h"

#include <algorithm>

#include "core/text.h"

namespace talmir::history {

std::string_view statusText(std::string_view line) {
  if (line.size() <= STATUS_TEXT_AT) return {};
  std::string_view text = line.substr(STATUS_TEXT_AT, STATUS_TEXT_MAX);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::string_view statusStamp(std::string_view line) {
  if (line.size() <= STATUS_STAMP_AT) return {};
  return line.substr(STATUS_STAMP_AT, STATUS_STAMP_LENGTH);
}

std::string composeStatusLine(char mark, std::string_view stamp, std::string_view source,
                              std::string_view text) {
  std::string line(1, mark);
  line += ' ';
  line += stamp.substr(0, STATUS_STAMP_LENGTH);
  line.resize(STATUS_STAMP_AT + STATUS_STAMP_LENGTH, ' ');
  line += source.substr(0, STATUS_TEXT_AT - line.size());
  line.resize(STATUS_TEXT_AT, ' ');
  line += text.substr(0, STATUS_TEXT_MAX);
  return core::visibleText(line) + '\n';
}

}  // namespace talmir::history
