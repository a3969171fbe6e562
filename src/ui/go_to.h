// "Go to": a digit or "/" typed on a list of addresses opens a small field;
// Enter moves the bar to the address typed, or to the next row whose
// address starts with it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace talmir::ui {

// True for the characters that open the field.
bool opensGoTo(int ch);

// The address text of row i of a list.
using AddressOfRow = std::function<std::string(int)>;
// The address a typed text names in full ("2:450/1" for "450/1"), or nothing.
using FullAddress = std::function<std::optional<std::string>(std::string_view)>;

// The row to go to among `count` rows: the first row, from the one after
// `current` round the end, whose address is the one typed in full, else the
// first whose address starts with the text typed. Nothing when no row fits.
std::optional<int> findGoToRow(int count, int current, std::string_view typed, const FullAddress& fullAddress,
                               const AddressOfRow& addressAt);

// Asks for the address, the character typed first in the field; the row
// chosen, or nothing on Escape or when no row fits (then it says so).
std::optional<int> askGoTo(int first, int count, int current, const FullAddress& fullAddress,
                           const AddressOfRow& addressAt);

}  // namespace talmir::ui
