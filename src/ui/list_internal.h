// The state of one running selector, shared by its drawing, key and mouse code.
#pragma once

#include <string>

#include "ui/list_paging.h"
#include "ui/list_selector.h"
#include "ui/window.h"

namespace talmir::ui::detail {

struct Selector {
  ListItems* items = nullptr;
  ListShape shape;
  ListPos pos;
  int drawnFirst = 0;  // the entry on the first visible row
  int maxLen = 0;      // text width inside the window
  Window win;
  uint8_t fill = 0, frame = 0, bar = 0, hotKey = 0, hotOnBar = 0;
  uint8_t colours[4] = {};
  uint32_t flags = 0;
  std::string status;
  const ListCallback* callback = nullptr;
  const ListRowTexts* rowTexts = nullptr;  // texts made when drawn
  bool redraw = true;
  bool done = false;
  uint8_t result = 0;
  uint32_t lastActivity = 0;
  uint32_t screenSize = 0;  // the console's resize count when the selector opened
};

bool isSeparatorAt(const Selector& s, int index);

// Drawing (list_draw.cpp).
void drawFrameExtras(const Selector& s, std::string_view title);
void drawEntries(Selector& s);
void drawBar(const Selector& s, bool highlighted);
void drawMoreArrows(const Selector& s);
void drawCounter(const Selector& s);
// Brings the entries on screen in line with pos: one row scrolled when the
// window moved by one entry, all redrawn when it moved further.
void showPosition(Selector& s);

// Keys and mouse (list_keys.cpp).
void processKey(Selector& s, uint16_t key, bool ext, bool hotKeysAllowed = true);
// Reads mouse events until one is handled (true) or one is not for the selector.
bool pollMouse(Selector& s);

}  // namespace talmir::ui::detail
