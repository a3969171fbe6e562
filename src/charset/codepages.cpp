#include "charset/codepages.h"

#include "charset/utf8.h"

namespace talmir::charset {

namespace {

constexpr const char* NAMES[CHARSET_COUNT] = {
    "CP437",  "CP850",   "CP852",   "CP866",   "CP1250",  "CP1251", "CP1252", "CP10000",
    "LATIN-1", "LATIN-2", "LATIN-5", "LATIN-9", "KOI8-R", "KOI8-U", "ASCII",  "UTF-8",
};

}  // namespace

const char* charsetName(Charset charset) {
  const int i = static_cast<int>(charset);
  return i >= 0 && i < CHARSET_COUNT ? NAMES[i] : "?";
}

char32_t byteToUnicode(Charset charset, uint8_t byte) {
  if (byte < 0x80) return byte;
  const int i = static_cast<int>(charset);
  if (i < 0 || i >= CHARSET_COUNT - 1) return U'\uFFFD';
  return detail::UPPER_HALVES[i][byte - 0x80];
}

void decodeAppend(std::u32string& out, std::string_view bytes, Charset charset) {
  if (charset == Charset::UTF8) {
    out += decodeUtf8(bytes);
    return;
  }
  const int i = static_cast<int>(charset);
  const char32_t* upper = detail::UPPER_HALVES[i >= 0 && i < CHARSET_COUNT - 1 ? i : 0];
  const size_t start = out.size();
  out.resize(start + bytes.size());
  char32_t* to = out.data() + start;
  for (unsigned char b : bytes) *to++ = b < 0x80 ? static_cast<char32_t>(b) : upper[b - 0x80];
}

std::u32string decodeText(std::string_view bytes, Charset charset) {
  std::u32string out;
  out.reserve(bytes.size());
  decodeAppend(out, bytes, charset);
  return out;
}

}  // namespace talmir::charset
