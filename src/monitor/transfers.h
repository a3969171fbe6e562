// File transfers inside a session: a transfer that begins shows its name
// and is remembered with its kind and size; one that ends is counted into
// the session as mail (packets and day-of-week bundles) or as a file.
#pragma once

#include <cstdint>
#include <string_view>

#include "monitor/line_entry.h"
#include "monitor/session_event.h"

namespace talmir::monitor {

void beginTransfer(LiveState& state, const TransferBegun& begun);
void endTransfer(LiveState& state, const TransferEnded& ended);

// TRANSFER_MAIL for a name whose last three characters are "PKT" (any case)
// or start with a day of the week ("MO0", "su1"); TRANSFER_FILE otherwise,
// and for a name shorter than three characters.
uint16_t transferKindOf(std::string_view name);

// The leading decimal number of `text` after blanks; no digits give 0, more
// than 32 bits give the largest value.
uint32_t readUnsigned32(std::string_view text);

}  // namespace talmir::monitor
