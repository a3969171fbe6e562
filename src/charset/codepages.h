// The character sets mail is written in, and text in them decoded to Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talmir::charset {

// The 8-bit sets first, in the order of their tables (codepage_tables.cpp);
// UTF-8 last.
enum class Charset : uint8_t {
  CP437,
  CP850,
  CP852,
  CP866,
  CP1250,
  CP1251,
  CP1252,
  CP10000,  // Macintosh Roman
  LATIN1,   // ISO 8859-1
  LATIN2,   // ISO 8859-2
  LATIN5,   // ISO 8859-9
  LATIN9,   // ISO 8859-15
  KOI8R,
  KOI8U,
  ASCII,  // seven bits: a byte above 0x7F is no character
  UTF8,
};

constexpr int CHARSET_COUNT = static_cast<int>(Charset::UTF8) + 1;

// The name the kludge and the configuration write: "CP866", "LATIN-1", "UTF-8".
const char* charsetName(Charset charset);

// The character of one byte of an 8-bit set (U+FFFD where the set has none);
// bytes below 0x80 are ASCII in every set. UTF-8 answers U+FFFD above 0x7F.
char32_t byteToUnicode(Charset charset, uint8_t byte);

// Appends `bytes` decoded. Every byte of an 8-bit set gives one character;
// in UTF-8 every byte that is not part of a valid sequence gives one U+FFFD.
void decodeAppend(std::u32string& out, std::string_view bytes, Charset charset);
std::u32string decodeText(std::string_view bytes, Charset charset);

namespace detail {
extern const char32_t UPPER_HALVES[CHARSET_COUNT - 1][128];
}

}  // namespace talmir::charset
