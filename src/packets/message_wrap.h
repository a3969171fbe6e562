// A decoded message text as the viewer shows it: its lines, which of them
// are control lines, and each cut into screen rows of a number of columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talmir::packets {

struct MessageLine {
  std::u32string text;
  // A kludge (^A first), "SEEN-BY:", "PATH:", or the "AREA:" line that opens
  // echomail: hidden unless the reader asks for them.
  bool control = false;
};

// The text cut at its line ends: CR (an LF right after it belongs to it), or
// a lone LF. A zero character ends the text; an empty text has no lines.
std::vector<MessageLine> messageLines(std::u32string_view text);

// The character a cell shows for one of the text: U+FFFD (a byte that was no
// character) and control characters as '?', the kludge mark ^A as '@'.
char32_t shownChar(char32_t c);

// Rows of at most `width` columns (a wide character takes two, a combining
// mark none and stays with its base); a tab runs to the next multiple of
// eight. A full row ends at a blank (which is dropped) or before its last
// blank; a row without one is cut at `width`. Every character other than
// those blanks is kept (as shownChar shows it); an empty line gives one empty
// row.
std::vector<std::u32string> wrapLine(std::u32string_view line, int width);

// Every line of the text wrapped, control lines included.
std::vector<std::u32string> wrapMessageText(std::u32string_view text, int width);

}  // namespace talmir::packets
