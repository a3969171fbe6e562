#include "monitor/transfer_line.h"

#include <algorithm>
#include <cctype>

#include "monitor/transfers.h"

namespace talmir::monitor {

namespace {

constexpr std::string_view MINUTES_MARK = "min.";
constexpr size_t MINUTES_MARK_SPAN = 10;  // "min." lies among the last 10 characters

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Where the file's "(" is when the line is a transfer line at all, else npos.
size_t transferOpen(std::string_view text) {
  if (text.find(',') == std::string_view::npos) return std::string_view::npos;
  std::string_view tail = text.substr(text.size() - std::min(text.size(), MINUTES_MARK_SPAN));
  if (tail.find(MINUTES_MARK) == std::string_view::npos) return std::string_view::npos;
  return text.find('(');
}

// text[start, open) without the blanks before the "("; empty when it starts at or after it.
std::string_view nameBefore(std::string_view text, size_t start, size_t open) {
  if (start >= open) return {};
  std::string_view name = text.substr(start, open - start);
  while (!name.empty() && isBlank(name.back())) name.remove_suffix(1);
  return name;
}

std::string_view sendNameOf(std::string_view text, size_t open) {
  size_t arrow = text.rfind('>');
  if (arrow != std::string_view::npos) return nameBefore(text, arrow + 2, open);
  size_t backslash = text.rfind('\\');
  if (backslash != std::string_view::npos) return nameBefore(text, backslash + 1, open);
  return {};
}

}  // namespace

std::optional<TransferBegun> parseTransferLine(std::string_view text, Direction direction,
                                               size_t phraseLength) {
  size_t open = transferOpen(text);
  if (open == std::string_view::npos) return std::nullopt;
  TransferBegun begun;
  begun.direction = direction;
  // The extension is the three characters that end one before the "(".
  begun.file.kind = transferKindOf(text.substr(0, open == 0 ? 0 : open - 1));
  begun.file.size = readUnsigned32(text.substr(open + 1));
  begun.file.name = std::string(direction == Direction::SEND ? sendNameOf(text, open)
                                                             : nameBefore(text, phraseLength + 1, open));
  return begun;
}

}  // namespace talmir::monitor
