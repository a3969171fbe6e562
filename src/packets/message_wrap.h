// Cutting a message text into screen rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talmir::packets {

// Rows of at most `width` characters. CR ends a row (an LF right after it
// belongs to it); a lone LF ends a row too. A full row ends at a blank (which
// is dropped) or before its last blank; a row without one is cut at `width`.
// A zero byte ends the text. No character other than those blanks and line
// ends is lost, and there is no limit on the number of rows.
std::vector<std::string> wrapMessageText(std::string_view text, int width);

}  // namespace talmir::packets
