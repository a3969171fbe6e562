// How many terminal columns a character takes, independent of the locale.
#pragma once

#include <string_view>

namespace talmir::charset {

// 0 for combining marks and other zero-width characters (they join the
// character before them), 2 for East Asian wide and fullwidth characters,
// 1 for everything else, control characters included.
int charColumns(char32_t cp);
int textColumns(std::u32string_view text);

}  // namespace talmir::charset
