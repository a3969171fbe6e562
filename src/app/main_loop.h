// The interactive main loop: one wake-up at a time, a key and then the
// periodic work (rescans, blanking, triggers, schedules).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/cursor.h"
#include "app/list_follow.h"

namespace talmir::app {

constexpr size_t LOCK_PASSWORD_MAX = 10;

struct MainLoopState {
  Cursor cursor;
  int markedCount = 0;
  bool keyboardLocked = false;
  std::string lockPassword;  // kept in memory only
  int lastMinuteSeen = -1;
  bool terminate = false;
  bool blanked = false;            // the screen is blank but for the blanking clock
  bool tooSmall = false;           // the terminal is too small for the main screen
  bool activityWindowDue = false;  // open, and to be opened again once the screen shows
  bool inKey = false;              // a key's menus and dialogs may be open
  bool listStale = false;          // schedules or triggers ran under them: read the outbound at the key's end
  uint32_t ticksSeenInBox = 0;     // the scheduler's tick last looked at from a box
  ListMemory listMemory;           // marks and current node across a rescan
  // Digest of what the last draw after a scan showed; unset by every other
  // draw of the list. A scan that finds the same draws nothing.
  std::optional<uint64_t> shownAfterScan;
};

extern MainLoopState mainLoop;

// Runs until the operator confirms termination; stops the threads it started.
void runMainLoop();

// One key code as the input thread hands it over, with the redraw of the
// status line that ends every key.
void handleKey(uint32_t code);
// The work done at every wake-up after the key.
void periodicWork();
// From a menu, list or dialog of a key (ui::setBoxWork): once per tick of the
// scheduler, due triggers and schedules run beside the list the key holds.
// True when any ran.
bool workUnderBox();

// Drawing helpers of the node list shared by the key handlers and menus.
int listPage();
int nodeCount();
void highlightCurrentRow();
void unhighlightCurrentRow();
void redrawNodeList();
// The list may have shrunk: the cursor is brought back inside, then the list drawn.
void redrawListInPlace();
// After a scan: the list may have shrunk (marks and the current node
// followed their addresses, see list_follow.h). Nothing is drawn when the
// list, the cursor and the marks are as the last draw after a scan showed them.
void refreshAfterScan();

}  // namespace talmir::app
