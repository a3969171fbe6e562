// A node's status as the node list's Status column shows it, twelve places:
// other mark (F frozen, $ odd counter, or an unknown flavour's letter), N,
// busy (B), C, held (W), H, -, D, -, I, -, R; "-" where nothing is. The
// list's rows and the shell's LIST both show it; the model keeps the typed
// fields only.
#pragma once

#include <cstddef>
#include <string>

#include "outbound/node_entry.h"

namespace talmir::outbound {

constexpr size_t STATUS_TEXT_LENGTH = 12;

std::string statusText(const NodeStatus& status);

// The letters of the flavours present, in the order N C H D I.
std::string flavourLetters(const NodeStatus& status);

}  // namespace talmir::outbound
