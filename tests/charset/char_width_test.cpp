// Columns of characters as a UTF-8 terminal lays them out.
#include <gtest/gtest.h>

#include "charset/char_width.h"

namespace talmir::charset {
namespace {

TEST(CharWidth, MarksTakeNoColumnEastAsianWideTakeTwo) {
  struct Case {
    char32_t cp;
    int columns;
  } cases[] = {
      {U'A', 1},     {0x00E9, 1},   {0x0416, 1},  // Latin, Cyrillic
      {0x2500, 1},   {0x2591, 1},   {0x00AD, 1},  // frames, shades, soft hyphen
      {0x0301, 0},   {0x0483, 0},   {0x20DD, 0},  // combining acute, Cyrillic titlo, enclosing circle
      {0x200B, 0},   {0xFE0F, 0},   {0x1160, 0},  // zero-width space, variation selector, Hangul vowel
      {0x1100, 2},   {0x4E2D, 2},   {0x3042, 2},  // Hangul lead, CJK, hiragana
      {0xAC00, 2},   {0xFF21, 2},   {0x3000, 2},  // Hangul syllable, fullwidth A, ideographic space
      {0x1F600, 2},  {0x20000, 2},  {0x2FFFD, 2},  // emoji, CJK extension B, end of plane 2
      {0xFF61, 1},   {0x10FFFF, 1}, {0x0007, 1},  // halfwidth katakana, last code point, control
  };
  for (const Case& c : cases) EXPECT_EQ(charColumns(c.cp), c.columns) << std::hex << static_cast<uint32_t>(c.cp);
  EXPECT_EQ(textColumns(U"\u65E5\u672Ce\u0301!"), 6);
  EXPECT_EQ(textColumns(U""), 0);
}

}  // namespace
}  // namespace talmir::charset
