// Asking for a node in a dialog field: the pick list on F10, the nodelist
// lookup with its "use anyway" question, and the record shown when found.
#pragma once

#include <string>

#include "ftn/address.h"

namespace talmir::ui {
struct Window;
}

namespace talmir::views {

constexpr const char* ADDRESS_STATUS_TEXT = "Enter Address, or press F10 to select from list or ESC to cancel";
constexpr uint8_t DIALOG_FIELD_ATTR = 0x4F;

struct AddressField {
  int dx = 0;  // place of the field in the window
  int dy = 0;
  int width = 20;  // also the longest text
};

// Asks until the operator gives a valid address (parsed with defaults) and
// accepts it; an address not in the nodelist needs a Yes to "use anyway".
// False for Escape or an empty entry. infoWindow may be left open.
bool askNodeAddress(const ui::Window& window, const AddressField& field, ftn::FtnAddress& address);

}  // namespace talmir::views
