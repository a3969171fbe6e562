// Code page 437: the glyphs of the program's screen texts and their stand-ins.
#include <gtest/gtest.h>

#include <string>

#include "charset/cp437.h"

namespace talmir::charset {
namespace {

TEST(Cp437, GlyphsOfTheScreenCharacters) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  } cases[] = {
      {0xDA, "┌"}, {0xC4, "─"}, {0xBF, "┐"}, {0xB3, "│"}, {0xC0, "└"}, {0xD9, "┘"}, {0xC9, "╔"},
      {0xCD, "═"}, {0xBB, "╗"}, {0xBA, "║"}, {0xC8, "╚"}, {0xBC, "╝"}, {0x04, "♦"}, {0xB1, "▒"},
      {0xFE, "■"}, {0xDB, "█"}, {0x18, "↑"}, {0x19, "↓"}, {0x1A, "→"}, {0x1B, "←"}, {0x1D, "↔"},
      {0x10, "►"}, {0x11, "◄"}, {0x8E, "Ä"}, {0x99, "Ö"}, {0x9A, "Ü"}, {0x84, "ä"}, {0x94, "ö"},
      {0x81, "ü"}, {0xE1, "ß"}, {0x82, "é"}, {0xF8, "°"}, {0x7F, "⌂"}, {0x00, " "}, {'A', "A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << int(c.byte);
    EXPECT_EQ(utf8ToCp437(c.utf8), std::string(1, static_cast<char>(c.byte == 0 ? ' ' : c.byte)));
  }
}

TEST(Cp437, EveryByteSurvivesTheRoundTrip) {
  for (int b = 1; b < 256; ++b) {
    std::string byte(1, static_cast<char>(b));
    std::string shown = cp437ToUtf8(byte);
    // Control bytes read back as themselves, not as their pictures.
    if (b >= 0x20) {
      EXPECT_EQ(utf8ToCp437(shown), byte) << b;
    }
    EXPECT_NE(cp437AsciiFallback(static_cast<uint8_t>(b)), '\0');
  }
  EXPECT_EQ(utf8ToCp437("a\xE2\x82\xAC"
                        "b\xFF"),
            "a?b?");                    // no glyph, broken UTF-8
  EXPECT_EQ(utf8ToCp437("\xC3"), "?");  // cut short
}

TEST(Cp437, AsciiStandInsKeepFramesReadable) {
  std::string frame;
  for (uint8_t b : {0xDA, 0xC4, 0xBF, 0xB3, 0xCD, 0x8E, 0x81, 0xDB}) frame += cp437AsciiFallback(b);
  EXPECT_EQ(frame, "+-+|=Au#");
}

}  // namespace
}  // namespace talmir::charset
