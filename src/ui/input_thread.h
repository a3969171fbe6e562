// The input thread: while the main screen is idle it turns each key and each
// click on a known place of the main screen into one code, hands it to the
// main loop and stands still until the loop has finished with it. Everything
// the loop runs meanwhile (menus, dialogs, fields) reads the keyboard and the
// mouse itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>

#include "platform/sync.h"
#include "terminal/console.h"

namespace talmir::ui {

// A left click on a node list row; the row is in clickRow.
constexpr uint32_t CLICK_CODE = 0xFF;
// Codes no key has: a notch of the mouse wheel anywhere on the main screen,
// and a terminal that changed its size.
constexpr uint32_t WHEEL_UP_CODE = 0x1E0;
constexpr uint32_t WHEEL_DOWN_CODE = 0x1E1;
constexpr uint32_t RESIZE_CODE = 0x1F0;
// A right click on a node list row: that row, then its context menu; the row
// is in clickRow.
constexpr uint32_t RIGHT_CLICK_CODE = 0x1E2;
// Ctrl-C and Ctrl-L: their characters are scan codes of other keys.
constexpr uint32_t CTRL_C_CODE = 0x1E3;
constexpr uint32_t CTRL_L_CODE = 0x1E4;

// What the input thread and the main loop share.
struct InputHandover {
  std::atomic<bool> inputRunning{false};
  std::atomic<uint32_t> pendingKey{0};  // the code handed over; the loop clears it
  std::atomic<int> clickRow{0};         // screen row of the last click in the node list
  // The node list's first and last rows and the screen width, kept current
  // by the main loop.
  std::atomic<int> listTop{8};
  std::atomic<int> listBottom{0};
  std::atomic<int> cols{80};
  // The console's resize count the main screen is laid out for; another
  // count is handed over as RESIZE_CODE.
  std::atomic<uint32_t> screenSize{0};
  // Posted when pendingKey holds a new code (and by the scheduler's tick);
  // the main loop waits on it.
  platform::EventSemaphore wakeUp;
  // Posted by the main loop when it has finished with a code.
  platform::EventSemaphore keyDone;
};

extern InputHandover inputHandover;

// The places of the main screen that clicks are turned into codes on.
struct ClickPlaces {
  int cols = 80;
  int listTop = 8;
  int listBottom = 0;
};

struct MouseCode {
  uint32_t code = 0;
  int clickRow = -1;  // set for CLICK_CODE and RIGHT_CLICK_CODE
};

// The code of a mouse event, or nothing for movement and other places.
std::optional<MouseCode> mouseCode(const platform::MouseEvent& event, const ClickPlaces& places);
// Typed characters that are no command key: TYPED_CODE plus the character.
// Kept apart from the scan codes, so that a letter or a digit never runs the
// command of the extended key with the same number.
constexpr uint32_t TYPED_CODE = 0x200;
constexpr bool isTypedCode(uint32_t code) { return code >= TYPED_CODE && code < TYPED_CODE + 0x100; }

// An extended key gives its scan code; Enter, Backspace, Escape, Space, + and
// -, ? and the control keys that have a command give their character; every
// other character its typed code.
uint32_t keyCode(platform::Key key);

// The body of the thread; returns once inputRunning is cleared.
void runInputThread();
// Sets inputRunning and starts the thread.
std::thread startInputThread();
// Clears inputRunning, releases the thread from either of its waits and joins it.
void stopInputThread(std::thread& thread);

}  // namespace talmir::ui
