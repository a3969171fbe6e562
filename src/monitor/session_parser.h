// The mailer's status lines read as session events: the phrase a line's
// status text starts with (ignoring case) says which event it is, and the
// words after it give the event's data. A line of no phrase, or one whose
// data is not whole, is no event. The layout of the line is the one of
// history/status_line.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ftn/address.h"
#include "monitor/session_event.h"

namespace talmir::monitor {

// One status line, with or without its line feed. Which events a line may
// apply to depends on the line's state; see applyEvent.
std::optional<LineEvent> parseStatusLine(std::string_view line);

// The address that leads `text` after blanks, up to a blank or punctuation;
// nothing when that is not a whole address.
std::optional<ftn::FtnAddress> leadingAddress(std::string_view text);

// Country and area code of a dialled number: "49-89-555" gives 49 and 89,
// "089-555" gives 0 and 89; without "-" both are left as they are.
void splitDialledNumber(std::string_view text, uint16_t& countryCode, uint16_t& areaCode);

}  // namespace talmir::monitor
