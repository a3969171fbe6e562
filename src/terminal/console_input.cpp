// The keyboard and mouse queues, filled by the terminal thread or by tests.
#include <chrono>

#include "terminal/console.h"
#include "terminal/console_state.h"

namespace talmir::platform {
namespace {

using detail::ConsoleState;
using detail::consoleState;
using Clock = std::chrono::steady_clock;

// The program found the keyboard empty: tests waiting for it may go on.
void noteEmptyPoll(ConsoleState& s) {
  if (s.keys.empty() && s.mouse.empty() && !s.inputIdle) {
    s.inputIdle = true;
    s.inputChanged.notify_all();
  }
}

Key takeKey(ConsoleState& s) {
  Key key = s.keys.front();
  s.keys.pop_front();
  s.lastPasted = !s.keysPasted.empty() && s.keysPasted.front();
  if (!s.keysPasted.empty()) s.keysPasted.pop_front();
  s.inputIdle = false;
  return key;
}

// Waits until `ready` holds, the console ends, or the deadline passes.
template <typename Pred>
bool waitInput(ConsoleState& s, std::unique_lock<std::mutex>& lock, int timeoutMs, Pred ready) {
  auto done = [&] { return ready() || !s.active; };
  if (timeoutMs < 0) {
    while (!done()) {
      noteEmptyPoll(s);
      s.inputChanged.wait(lock);
    }
    return ready();
  }
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    noteEmptyPoll(s);
    if (s.inputChanged.wait_until(lock, deadline) == std::cv_status::timeout) break;
  }
  if (!ready()) noteEmptyPoll(s);
  return ready();
}

}  // namespace

Key readKey() {
  ConsoleState& s = consoleState();
  std::unique_lock lock(s.mutex);
  if (!waitInput(s, lock, -1, [&] { return !s.keys.empty(); })) return charKey(' ');
  return takeKey(s);
}

std::optional<Key> readKeyWithin(int timeoutMs) {
  ConsoleState& s = consoleState();
  std::unique_lock lock(s.mutex);
  if (!waitInput(s, lock, std::max(timeoutMs, 0), [&] { return !s.keys.empty(); })) return std::nullopt;
  return takeKey(s);
}

std::optional<Key> peekKey() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  if (s.keys.empty()) {
    noteEmptyPoll(s);
    return std::nullopt;
  }
  return s.keys.front();
}

void pushKey(Key key) {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  s.keys.push_front(key);
  s.keysPasted.push_front(false);
  s.inputChanged.notify_all();
}

void flushKeys() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  s.keys.clear();
  s.keysPasted.clear();
}

bool lastKeyPasted() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return s.lastPasted;
}

bool waitForInput(int timeoutMs) {
  ConsoleState& s = consoleState();
  std::unique_lock lock(s.mutex);
  return waitInput(s, lock, std::max(timeoutMs, 0), [&] { return !s.keys.empty() || !s.mouse.empty(); });
}

void waitForInputOrResize(uint32_t sizeSeen) {
  ConsoleState& s = consoleState();
  std::unique_lock lock(s.mutex);
  waitInput(s, lock, -1, [&] {
    return !s.keys.empty() || !s.mouse.empty() || s.resizeCount != sizeSeen || s.inputWakePending;
  });
  s.inputWakePending = false;
}

void wakeInputWaiter() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  s.inputWakePending = true;
  s.inputChanged.notify_all();
}

uint16_t mouseHandle() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return s.active ? s.mouseHandle : 0;
}

void setMouseEventMask(uint16_t mask) {
  ConsoleState& s = consoleState();
  bool tellTerminal = false;
  {
    std::lock_guard lock(s.mutex);
    tellTerminal = s.eventMask != mask && s.active && s.backend == ConsoleBackend::Terminal;
    s.eventMask = mask;
  }
  // The terminal thread sleeps until told: it switches the terminal's mouse mode.
  if (tellTerminal) detail::wakeTerminal();
}

uint16_t mouseEventMask() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return s.eventMask;
}

std::optional<MouseEvent> readMouseEvent() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  if (s.mouseHandle == 0 || s.mouse.empty()) return std::nullopt;
  MouseEvent event = s.mouse.front();
  s.mouse.pop_front();
  s.inputIdle = false;
  return event;
}

void flushMouse() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  s.mouse.clear();
}

void hideMousePointer() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  if (s.mouseHandle != 0) s.pointerShown = false;
}

void showMousePointer() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  if (s.mouseHandle != 0) s.pointerShown = true;
}

bool mousePointerShown() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return s.mouseHandle != 0 && s.pointerShown;
}

std::optional<ScreenPos> mousePointerPosition() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  if (s.mouseHandle == 0 || !s.active) return std::nullopt;
  if (s.pointer) return s.pointer;
  return ScreenPos{static_cast<uint16_t>(s.rows / 2), static_cast<uint16_t>(s.cols / 2)};
}

namespace detail {

void queueKeyLocked(ConsoleState& s, Key key) {
  if (isExtended(key) && (key.scan == SCAN_PASTE_BEGIN || key.scan == SCAN_PASTE_END)) {
    s.pasteOpen = key.scan == SCAN_PASTE_BEGIN;
    return;
  }
  s.keys.push_back(key);
  s.keysPasted.push_back(s.pasteOpen);
  s.inputIdle = false;
  s.inputChanged.notify_all();
}

void queueMouseLocked(ConsoleState& s, MouseEvent event) {
  if (s.mouseHandle == 0 || event.row >= s.rows || event.col >= s.cols) return;
  s.pointer = ScreenPos{event.row, event.col};
  if ((event.state & s.eventMask) == 0) return;
  s.mouse.push_back(event);
  s.inputIdle = false;
  s.inputChanged.notify_all();
}

}  // namespace detail
}  // namespace talmir::platform
