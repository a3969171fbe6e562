// Number lists with ranges, number patterns with "*", substring search with
// "?", and shortening of long paths. Pure functions of their arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talmir::core {

// Leading white space, optional sign, digits; no digits gives 0 (like atoi).
long readNumber(std::string_view text);

// `list` may be null (no list at all).
bool numberListContains(const char* list, uint16_t value);
bool numberMatchesPattern(unsigned number, std::string_view pattern);
bool containsPattern(std::string_view text, std::string_view pattern, bool caseSensitive);
// Shortens `text` in place to width - 1 characters when it is longer than width.
void shortenPath(std::string& text, int width);

// Copies at most `maxLength` characters: fixed text fields are cut on store.
std::string cutText(std::string_view text, size_t maxLength);
// The text as one word for /bin/sh: in single quotes, a quote inside written '\''.
std::string shellQuote(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);
// The text with its control characters (below a blank, and DEL) as "?":
// for text from outside that is shown on the screen.
std::string visibleText(std::string_view text);

}  // namespace talmir::core
