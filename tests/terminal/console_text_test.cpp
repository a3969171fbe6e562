// Code page 437 and the terminal colours of cell attributes.
#include <gtest/gtest.h>

#include <string>

#include "terminal/cp437.h"
#include "terminal/terminal_colours.h"

namespace talmir::platform {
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

TEST(TerminalColours, AttributesOnSixteenEightAndNoColours) {
  struct Case {
    uint8_t attr;
    ColourDepth depth;
    short fg, bg;  // terminal colour numbers of the pair
    bool bold, blink, reverse;
  } cases[] = {
      {0x1E, ColourDepth::SIXTEEN, 11, 4, false, false, false},  // yellow on blue
      {0x4F, ColourDepth::SIXTEEN, 15, 1, false, false, false},  // white on red
      {0x71, ColourDepth::SIXTEEN, 4, 7, false, false, false},   // blue on light grey
      {0x30, ColourDepth::SIXTEEN, 0, 6, false, false, false},   // black on cyan
      {0x8C, ColourDepth::SIXTEEN, 9, 0, false, true, false},    // blinking light red
      {0x1E, ColourDepth::EIGHT, 3, 4, true, false, false},      // bright falls back to bold
      {0x6F, ColourDepth::EIGHT, 7, 3, true, false, false},
      {0x05, ColourDepth::EIGHT, 5, 0, false, false, false},
      {0x71, ColourDepth::MONO, -1, -1, false, false, true},
      {0x0F, ColourDepth::MONO, -1, -1, true, false, false},
  };
  for (const Case& c : cases) {
    CellStyle style = styleForAttribute(c.attr, c.depth);
    EXPECT_EQ(style.bold, c.bold) << int(c.attr);
    EXPECT_EQ(style.blink, c.blink) << int(c.attr);
    EXPECT_EQ(style.reverse, c.reverse) << int(c.attr);
    if (c.depth == ColourDepth::MONO) {
      EXPECT_EQ(style.pair, 0);
      continue;
    }
    ASSERT_GT(style.pair, 0) << int(c.attr);
    ASSERT_LT(style.pair, pairCount(c.depth));
    short fg = -1, bg = -1;
    pairColours(c.depth, style.pair, fg, bg);
    EXPECT_EQ(fg, c.fg) << int(c.attr);
    EXPECT_EQ(bg, c.bg) << int(c.attr);
  }
  // Light grey on black is the default pair 0 on eight colours.
  EXPECT_EQ(styleForAttribute(0x07, ColourDepth::EIGHT).pair, 0);
}

TEST(TerminalColours, DepthFollowsColoursAndPairs) {
  EXPECT_EQ(colourDepthFor(256, 65536), ColourDepth::SIXTEEN);
  EXPECT_EQ(colourDepthFor(16, 128), ColourDepth::EIGHT);  // pair 128 would not fit
  EXPECT_EQ(colourDepthFor(8, 64), ColourDepth::EIGHT);
  EXPECT_EQ(colourDepthFor(0, 0), ColourDepth::MONO);
}

}  // namespace
}  // namespace talmir::platform
