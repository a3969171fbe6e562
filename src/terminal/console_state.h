// The console's one record, shared by the grid calls, the input queues and
// the terminal thread. Not for use outside src/platform/.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "terminal/console.h"

namespace talmir::platform::detail {

struct ConsoleState {
  std::mutex mutex;  // guards every field below
  std::condition_variable inputChanged;

  bool active = false;
  ConsoleBackend backend = ConsoleBackend::Headless;
  bool acceptScreenMode = true;  // headless only

  uint16_t rows = 0;
  uint16_t cols = 0;
  std::vector<Cell> grid;    // rows * cols, row by row
  uint32_t resizeCount = 0;  // sizes the terminal took since start
  bool gridChanged = false;  // something to show since the terminal thread last looked
  ScreenPos cursor;
  bool cursorShown = true;

  std::deque<Key> keys;
  std::deque<bool> keysPasted;  // one per waiting key: it came from a paste
  bool pasteOpen = false;       // between the two marks of a paste
  bool lastPasted = false;      // of the key read last
  std::deque<MouseEvent> mouse;
  uint16_t mouseHandle = 0;
  uint16_t eventMask = MOUSE_MASK_BUTTONS;
  bool pointerShown = true;
  std::optional<ScreenPos> pointer;

  // Set when the program polls the keyboard and finds nothing; cleared by new
  // input and by every successful read.
  bool inputIdle = false;
  bool inputWakePending = false;  // wakeInputWaiter was called; the next wait ends at once
  int suspendDepth = 0;
  int suspendCount = 0;
  int repaintCount = 0;
};

ConsoleState& consoleState();

// Blank the grid at the given size (caller holds the lock).
void resetGrid(ConsoleState& s, uint16_t rows, uint16_t cols);
// Resize keeping what fits (caller holds the lock).
void resizeGrid(ConsoleState& s, uint16_t rows, uint16_t cols);
// The terminal took a new size: the grid follows and resizeCount grows; nothing
// when the grid has that size already (caller holds the lock; notifies).
void terminalResizedLocked(ConsoleState& s, uint16_t rows, uint16_t cols);

// Starts the console on a blank grid with empty queues.
void activateConsole(ConsoleBackend backend, uint16_t rows, uint16_t cols, bool mouse, bool acceptScreenMode);

// Queue input as the devices deliver it (caller holds the lock; notifies).
void queueKeyLocked(ConsoleState& s, Key key);
void queueMouseLocked(ConsoleState& s, MouseEvent event);

// Terminal backend, in console_terminal.cpp.
bool startTerminal(std::string& error);
void stopTerminal();
void wakeTerminal();  // something changed on the grid or a request is waiting
void suspendTerminal();
void resumeTerminal();
void repaintTerminal();
bool requestTerminalSize(uint16_t rows, uint16_t cols);

}  // namespace talmir::platform::detail
