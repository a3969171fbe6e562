// Code page 437, the character set the program's own screen texts are written in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talmir::charset {

// The glyph of a byte as shown on a PC text screen (0x00 shows as a blank,
// 0x01-0x1F and 0x7F as their pictures: ☺ ♦ ► ↑ ⌂ ...).
// Inline: every screen text passes through it.
extern const std::array<char16_t, 256> kCp437Glyphs;
inline char32_t cp437ToUnicode(uint8_t ch) { return kCp437Glyphs[ch]; }

// The byte of a Unicode character; control characters below 0x20 map to
// themselves, characters without a glyph in the code page to nothing.
std::optional<uint8_t> unicodeToCp437(char32_t cp);

// A plain ASCII stand-in for terminals whose locale cannot show the glyph.
char cp437AsciiFallback(uint8_t ch);

std::string cp437ToUtf8(std::string_view bytes);
// Characters without a code page 437 byte become '?'.
std::string utf8ToCp437(std::string_view text);

}  // namespace talmir::charset
