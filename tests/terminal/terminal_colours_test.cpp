// The terminal colours of cell attributes.
#include <gtest/gtest.h>

#include <string>

#include "terminal/terminal_colours.h"

namespace talmir::platform {
namespace {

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
