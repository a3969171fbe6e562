#include "ui/go_to.h"

#include "terminal/console.h"
#include "ui/edit_line.h"
#include "ui/input_dialog.h"
#include "ui/message_box.h"

namespace talmir::ui {

namespace {

constexpr int FIELD_MAX = 24;

std::optional<int> firstRowFrom(int count, int current, const std::function<bool(int)>& fits) {
  for (int step = 1; step <= count; ++step) {
    const int row = (current + step) % count;
    if (fits(row)) return row;
  }
  return std::nullopt;
}

}  // namespace

bool opensGoTo(int ch) { return (ch >= '0' && ch <= '9') || ch == '/'; }

std::optional<int> findGoToRow(int count, int current, std::string_view typed, const FullAddress& fullAddress,
                               const AddressOfRow& addressAt) {
  if (count <= 0 || typed.empty()) return std::nullopt;
  if (current < 0 || current >= count) current = count - 1;
  if (std::optional<std::string> full = fullAddress(typed)) {
    if (auto row = firstRowFrom(count, current, [&](int i) { return addressAt(i) == *full; })) return row;
  }
  return firstRowFrom(count, current, [&](int i) { return addressAt(i).starts_with(typed); });
}

std::optional<int> askGoTo(int first, int count, int current, const FullAddress& fullAddress,
                           const AddressOfRow& addressAt) {
  std::string typed;
  // The field takes the first character as if typed into it.
  platform::pushKey(platform::charKey(static_cast<uint8_t>(first)));
  if (inputDialog("Go to", "Address:", typed, FIELD_MAX, FIELD_MAX, {}, 0) != END_ENTER) return std::nullopt;
  if (typed.empty()) return std::nullopt;
  std::optional<int> row = findGoToRow(count, current, typed, fullAddress, addressAt);
  if (!row) messageBox("Go to", "No address " + typed + " in this list", 40, 0, MSG_NOTICE);
  return row;
}

}  // namespace talmir::ui
