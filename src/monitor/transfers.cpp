#include "monitor/transfers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

#include "core/text.h"

namespace talmir::monitor {

namespace {

constexpr std::string_view MINUTES_MARK = "min.";
constexpr size_t MINUTES_MARK_SPAN = 10;  // "min." lies among the last 10 characters
constexpr size_t EXTENSION_BACK = 4;      // the extension starts 4 before the "("

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

template <typename T>
void addSaturated(T& total, uint64_t amount) {
  uint64_t sum = static_cast<uint64_t>(total) + amount;
  total = static_cast<T>(std::min<uint64_t>(sum, std::numeric_limits<T>::max()));
}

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

// A new name replaces the old one whole; a line without one keeps the old.
void takeName(std::string& name, std::string_view found) {
  if (!found.empty()) name = core::cutText(found, TRANSFER_NAME_MAX);
}

// The name of a file being sent: after the last "> " of the line, or else
// after its last "\".
std::string_view sendNameOf(std::string_view text, size_t open) {
  size_t arrow = text.rfind('>');
  if (arrow != std::string_view::npos) return nameBefore(text, arrow + 2, open);
  size_t backslash = text.rfind('\\');
  if (backslash != std::string_view::npos) return nameBefore(text, backslash + 1, open);
  return {};
}

void countInto(uint16_t kind, uint32_t size, uint16_t& mailCount, uint32_t& mailBytes, uint16_t& fileCount,
               uint32_t& fileBytes) {
  if (kind == TRANSFER_MAIL) {
    addSaturated(mailCount, 1);
    addSaturated(mailBytes, size);
  } else {
    addSaturated(fileCount, 1);
    addSaturated(fileBytes, size);
  }
}

}  // namespace

uint32_t readUnsigned32(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  uint64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[i] - '0'),
                               std::numeric_limits<uint32_t>::max());
  return static_cast<uint32_t>(value);
}

uint16_t transferKindAt(std::string_view text, size_t open) {
  if (open < EXTENSION_BACK) return TRANSFER_FILE;
  std::string extension = core::toUpper(text.substr(open - EXTENSION_BACK, 3));
  if (extension == "PKT") return TRANSFER_MAIL;
  // Mail bundles are named by the day of the week: .MO0, .TU1, ...
  static const std::array<std::string_view, 7> days = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  std::string_view day = std::string_view(extension).substr(0, 2);
  return std::find(days.begin(), days.end(), day) != days.end() ? TRANSFER_MAIL : TRANSFER_FILE;
}

void startSend(LiveState& state, std::string_view text) {
  size_t open = transferOpen(text);
  if (open == std::string_view::npos) return;
  state.sendKind = transferKindAt(text, open);
  state.sendSize = readUnsigned32(text.substr(open + 1));
  takeName(state.sendName, sendNameOf(text, open));
}

void startReceive(LiveState& state, std::string_view text, size_t phraseLength) {
  size_t open = transferOpen(text);
  if (open == std::string_view::npos) return;
  state.receiveKind = transferKindAt(text, open);
  state.receiveSize = readUnsigned32(text.substr(open + 1));
  takeName(state.receiveName, nameBefore(text, phraseLength + 1, open));
}

void completeSend(LiveState& state) {
  if (state.sendKind == TRANSFER_NONE) return;
  auto& s = state.session;
  countInto(state.sendKind, state.sendSize, s.mailSent, s.mailBytesSent, s.filesSent, s.fileBytesSent);
  state.sendKind = TRANSFER_NONE;
  state.sendName.clear();
}

void completeReceive(LiveState& state) {
  if (state.receiveKind == TRANSFER_NONE) return;
  auto& s = state.session;
  countInto(state.receiveKind, state.receiveSize, s.mailReceived, s.mailBytesReceived, s.filesReceived,
            s.fileBytesReceived);
  state.receiveKind = TRANSFER_NONE;
  state.receiveName.clear();
}

}  // namespace talmir::monitor
