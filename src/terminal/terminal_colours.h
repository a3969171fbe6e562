// Cell attributes as terminal colours: the PC's sixteen foreground and eight
// background colours, on terminals with 16, 8 or no colours.
#pragma once

#include <cstdint>

namespace talmir::platform {

enum class ColourDepth { MONO, EIGHT, SIXTEEN };

struct CellStyle {
  short pair = 0;  // ncurses colour pair; 0 on a monochrome terminal
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// The depth a terminal with `colours` colours and `pairs` colour pairs gets.
ColourDepth colourDepthFor(int colours, int pairs);

CellStyle styleForAttribute(uint8_t attr, ColourDepth depth);

// The terminal colour number of a PC colour 0-15 (PC order: black, blue,
// green, cyan, red, magenta, brown, light grey, then the bright ones).
int terminalColour(int pcColour);

// The colours of pair `pair` (1 .. pairCount - 1) as terminal colour numbers.
int pairCount(ColourDepth depth);
void pairColours(ColourDepth depth, short pair, short& fg, short& bg);

}  // namespace talmir::platform
