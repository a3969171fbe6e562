// The FastSelect pick list that address fields offer on F10.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace talmir::ui {

// The FastSelect rows, each padded to 20; built at start from the configuration.
extern std::vector<std::string> fastSelectRows;

// Runs the FastSelect addresses as a titled list; non-zero when one was
// chosen, its index then in selectorShared.lastChoice. 0 without FastSelect
// addresses.
int pickAddress();

// The address text of FastSelect row `index` without its padding; "" when
// there is no such row.
std::string fastSelectAddress(size_t index);

}  // namespace talmir::ui
