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

// What the input thread and the main loop share.
struct InputHandover {
  std::atomic<bool> inputRunning{false};
  std::atomic<uint32_t> pendingKey{0};  // the code handed over; the loop clears it
  std::atomic<int> clickRow{0};         // screen row of the last left click in the node list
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
  int clickRow = -1;  // set for CLICK_CODE
};

// The code of a mouse event, or nothing for movement and other places.
std::optional<MouseCode> mouseCode(const platform::MouseEvent& event, const ClickPlaces& places);
// A character key gives its character, an extended key its scan code.
uint32_t keyCode(platform::Key key);

// The body of the thread; returns once inputRunning is cleared.
void runInputThread();
// Sets inputRunning and starts the thread.
std::thread startInputThread();
// Clears inputRunning, releases the thread from either of its waits and joins it.
void stopInputThread(std::thread& thread);

}  // namespace talmir::ui
