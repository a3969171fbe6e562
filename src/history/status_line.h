// The layout of a line of the mailer's status feed and log: a kind mark at
// offset 0, the time stamp ("05 Mar 14:03:22") at offset 2, the status text
// from offset 23. Readers look at no more of the text than STATUS_TEXT_MAX.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talmir::history {

constexpr size_t STATUS_STAMP_AT = 2;
constexpr size_t STATUS_STAMP_LENGTH = 15;
constexpr size_t STATUS_TEXT_AT = 23;
constexpr size_t STATUS_TEXT_MAX = 200;

// At most STATUS_TEXT_MAX characters from STATUS_TEXT_AT, without the line
// end; empty for a shorter line.
std::string_view statusText(std::string_view line);
// The time stamp, shorter or empty when the line is.
std::string_view statusStamp(std::string_view line);

// A whole status line with its line feed: `mark`, the stamp, `source` (a
// short tag of who wrote it) padded to the text, then `text` cut to
// STATUS_TEXT_MAX; control characters anywhere in it are shown as "?".
std::string composeStatusLine(char mark, std::string_view stamp, std::string_view source,
                              std::string_view text);

}  // namespace talmir::history
