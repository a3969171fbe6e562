// How many terminal columns a character takes, independent of the locale.
#pragma once

#include <string>
#include <string_view>

namespace talmir::charset {

// 0 for combining marks and other zero-width characters (they join the
// character before them), 2 for East Asian wide and fullwidth characters,
// 1 for everything else, control characters included.
int charColumns(char32_t cp);
int textColumns(std::u32string_view text);

// The text cut to at most `columns` columns (a wide character that would
// straddle the edge is dropped; marks stay with their base) and padded with
// blanks to exactly that many.
std::u32string fitColumns(std::u32string_view text, int columns);
// The same for UTF-8 text; invalid bytes come out as U+FFFD.
std::string fitUtf8(std::string_view text, int columns);
// A UTF-8 path longer than `columns` columns as its head, "..." and its last
// 13 columns; unchanged when it fits or columns is below 17.
std::string shortenUtf8Path(std::string_view path, int columns);

}  // namespace talmir::charset
