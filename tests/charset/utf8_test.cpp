// UTF-8 both ways: valid text kept, every byte of broken text accounted for.
#include <gtest/gtest.h>

#include <string>

#include "charset/utf8.h"

namespace talmir::charset {
namespace {

TEST(Utf8, DecodesValidTextAndReplacesEachBadByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string text;
  } cases[] = {
      {"ascii", "Hi!", U"Hi!"},
      {"two, three and four bytes", "\xC3\xBC\xE2\x94\x80\xF0\x9F\x98\x80", U"\u00FC\u2500\U0001F600"},
      {"largest code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"stray continuation", "a\x80z", U"a\uFFFDz"},
      {"cut short at the end", "a\xE2\x94", U"a\uFFFD\uFFFD"},
      {"cut short by a letter", "\xE2\x94x", U"\uFFFD\uFFFDx"},
      {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"latin-1 byte", "Gr\xFC\xDF" "e", U"Gr\uFFFD\uFFFDe"},
      {"nul kept", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeUtf8(c.bytes), c.text) << c.name;
    // Valid input comes back byte for byte.
    if (c.text.find(kReplacement) == std::u32string::npos) EXPECT_EQ(encodeUtf8(c.text), c.bytes) << c.name;
  }
}

TEST(Utf8, EncodesWhatUtf8CannotCarryAsTheReplacement) {
  EXPECT_EQ(encodeUtf8(std::u32string{0xD800, U'a', 0x110000}), "\xEF\xBF\xBD" "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace talmir::charset
