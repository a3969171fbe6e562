// The session-activity parser: each status line of a mailer line moves the
// line's session on (begin, address, speed, transfers, end) by the phrase its
// status text starts with. A status line has a kind marker at offset 0, the
// mailer's time stamp ("05 Mar 14:03:22") at offset 2 and the status text from
// offset 23; anything shorter has an empty status text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "history/session_record.h"
#include "monitor/line_entry.h"

namespace talmir::monitor {

constexpr size_t TIME_STAMP_OFFSET = 2;
constexpr size_t STATUS_TEXT_OFFSET = 23;
constexpr size_t STATUS_TEXT_MAX = 200;  // the parser looks no further

struct ParseOutcome {
  bool changed = false;                         // a phrase matched
  std::optional<history::SessionRecord> ended;  // the record of a session that ended
};

// Applies one status line (with or without its line feed) to `state`; `now`
// is the calendar time in seconds. The record of an ended session has every
// field but lineNumber and yearAndWeekday, which its line and its writer add.
ParseOutcome parseStatusLine(LiveState& state, std::string_view line, int64_t now);

// The status text of a line: at most 200 characters from offset 23, without
// the line end.
std::string_view statusText(std::string_view line);

// Country and area code of a dialled number: "49-89-555" gives 49 and 89,
// "089-555" gives 0 and 89; without "-" both are left as they are.
void splitDialledNumber(std::string_view text, uint16_t& countryCode, uint16_t& areaCode);

}  // namespace talmir::monitor
