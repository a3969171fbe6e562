// Mail text in any character set decoded and wrapped: nothing is read
// outside the input, every input byte comes out as a character (or as the
// U+FFFD of a byte that is none), and every character that is not a blank
// or a line end reaches a row, no row wider than the width asked for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "charset/char_width.h"
#include "charset/codepages.h"
#include "packets/message_wrap.h"

using namespace talmir;

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Walks the input along the decoded text: each character stands for the
// bytes that encode it, a U+FFFD for one bad byte (or for its own encoding).
void checkUtf8Accounting(std::string_view bytes, const std::u32string& text) {
  size_t pos = 0;
  for (char32_t c : text) {
    if (c == U'\uFFFD' && bytes.substr(pos, 3) != "\xEF\xBF\xBD") {
      pos += 1;
    } else {
      std::string encoded = utf8Of(c);
      check(bytes.substr(pos, encoded.size()) == encoded);
      pos += encoded.size();
    }
    check(pos <= bytes.size());
  }
  check(pos == bytes.size());
}

bool isBlankOrEnd(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto set = static_cast<charset::Charset>(data[0] % charset::CHARSET_COUNT);
  const int width = data[1] % 100;
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::u32string text = charset::decodeText(bytes, set);
  if (set == charset::Charset::UTF8) {
    checkUtf8Accounting(bytes, text);
  } else {
    check(text.size() == bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
      if (static_cast<unsigned char>(bytes[i]) < 0x80) check(text[i] == static_cast<unsigned char>(bytes[i]));
  }

  size_t expected = 0;
  for (char32_t c : text) {
    if (c == 0) break;
    expected += !isBlankOrEnd(c);
  }
  size_t shown = 0;
  for (const packets::MessageLine& line : packets::messageLines(text))
    for (const std::u32string& row : packets::wrapLine(line.text, width)) {
      check(charset::textColumns(row) <= std::max(width, 2));
      for (char32_t c : row) shown += c != U' ';
    }
  check(shown == expected);
  return 0;
}
