#include "monitor/transfers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

#include "core/text.h"

namespace talmir::monitor {

namespace {

constexpr size_t EXTENSION_LENGTH = 3;

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

template <typename T>
void addSaturated(T& total, uint64_t amount) {
  uint64_t sum = static_cast<uint64_t>(total) + amount;
  total = static_cast<T>(std::min<uint64_t>(sum, std::numeric_limits<T>::max()));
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

uint16_t transferKindOf(std::string_view name) {
  if (name.size() < EXTENSION_LENGTH) return TRANSFER_FILE;
  std::string extension = core::toUpper(name.substr(name.size() - EXTENSION_LENGTH));
  if (extension == "PKT") return TRANSFER_MAIL;
  // Mail bundles are named by the day of the week: .MO0, .TU1, ...
  static const std::array<std::string_view, 7> days = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  std::string_view day = std::string_view(extension).substr(0, 2);
  return std::find(days.begin(), days.end(), day) != days.end() ? TRANSFER_MAIL : TRANSFER_FILE;
}

void beginTransfer(LiveState& state, const TransferBegun& begun) {
  const bool sending = begun.direction == Direction::SEND;
  (sending ? state.sendKind : state.receiveKind) = begun.file.kind;
  (sending ? state.sendSize : state.receiveSize) = begun.file.size;
  // A new name replaces the old one whole; a line without one keeps the old.
  if (!begun.file.name.empty())
    (sending ? state.sendName : state.receiveName) = core::cutText(begun.file.name, TRANSFER_NAME_MAX);
}

void endTransfer(LiveState& state, const TransferEnded& ended) {
  const bool sending = ended.direction == Direction::SEND;
  uint16_t& kind = sending ? state.sendKind : state.receiveKind;
  const uint32_t announced = sending ? state.sendSize : state.receiveSize;
  if (!ended.file && kind == TRANSFER_NONE) return;
  const uint16_t doneKind = ended.file ? ended.file->kind : kind;
  const uint32_t size = ended.file ? ended.file->size : announced;
  auto& s = state.session;
  if (sending)
    countInto(doneKind, size, s.mailSent, s.mailBytesSent, s.filesSent, s.fileBytesSent);
  else
    countInto(doneKind, size, s.mailReceived, s.mailBytesReceived, s.filesReceived, s.fileBytesReceived);
  kind = TRANSFER_NONE;
  (sending ? state.sendName : state.receiveName).clear();
}

}  // namespace talmir::monitor
