#include "terminal/terminal_colours.h"

namespace talmir::platform {
namespace {

// PC colour order to ANSI order, within one intensity.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

ColourDepth colourDepthFor(int colours, int pairs) {
  if (colours >= 16 && pairs >= 129) return ColourDepth::SIXTEEN;
  if (colours >= 8 && pairs >= 64) return ColourDepth::EIGHT;
  return ColourDepth::MONO;
}

int terminalColour(int pcColour) { return kPcToAnsi[pcColour & 7] + ((pcColour & 8) ? 8 : 0); }

CellStyle styleForAttribute(uint8_t attr, ColourDepth depth) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  CellStyle style;
  style.blink = (attr & 0x80) != 0;
  switch (depth) {
    case ColourDepth::SIXTEEN:
      style.pair = static_cast<short>(1 + bg * 16 + fg);
      break;
    case ColourDepth::EIGHT:
      // Light grey on black is pair 0, the terminal's own default pair.
      style.pair = static_cast<short>(bg * 8 + ((fg & 7) ^ 7));
      style.bold = (fg & 8) != 0;
      break;
    case ColourDepth::MONO:
      style.reverse = bg != 0 && (fg & 7) != 7;
      style.bold = (fg & 8) != 0;
      break;
  }
  return style;
}

int pairCount(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::SIXTEEN:
      return 129;
    case ColourDepth::EIGHT:
      return 64;
    case ColourDepth::MONO:
      break;
  }
  return 0;
}

void pairColours(ColourDepth depth, short pair, short& fg, short& bg) {
  if (depth == ColourDepth::SIXTEEN) {
    fg = static_cast<short>(terminalColour((pair - 1) % 16));
    bg = static_cast<short>(terminalColour((pair - 1) / 16));
  } else {
    fg = static_cast<short>(terminalColour((pair % 8) ^ 7));
    bg = static_cast<short>(terminalColour(pair / 8));
  }
}

}  // namespace talmir::platform
