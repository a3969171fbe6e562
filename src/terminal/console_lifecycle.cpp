// Start, end, suspend and resize of the console, for both backends.
#include <cstdlib>
#include <mutex>

#include "platform/process.h"
#include "terminal/console.h"
#include "terminal/console_state.h"
#include "terminal/drawing_thread.h"

namespace talmir::platform {
namespace {

using detail::ConsoleState;
using detail::consoleState;

// Start and end never overlap.
std::mutex& lifecycleMutex() {
  static std::mutex mutex;
  return mutex;
}

void restoreAtExit() { restoreScreen(); }

void deactivate() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  s.active = false;
  s.mouseHandle = 0;
  s.keys.clear();
  s.keysPasted.clear();
  s.pasteOpen = s.lastPasted = false;
  s.mouse.clear();
  s.inputChanged.notify_all();
}

}  // namespace

namespace detail {

ConsoleState& consoleState() {
  static ConsoleState* state = new ConsoleState;  // outlives every thread that draws
  return *state;
}

void activateConsole(ConsoleBackend backend, uint16_t rows, uint16_t cols, bool mouse,
                     bool acceptScreenMode) {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  s.active = true;
  s.backend = backend;
  s.acceptScreenMode = acceptScreenMode;
  resetGrid(s, rows, cols);
  s.resizeCount = 0;
  s.cursor = ScreenPos{};
  s.cursorShown = true;
  s.keys.clear();
  s.keysPasted.clear();
  s.pasteOpen = s.lastPasted = false;
  s.mouse.clear();
  s.mouseHandle = mouse ? 1 : 0;
  s.eventMask = MOUSE_MASK_BUTTONS;
  s.pointerShown = true;
  s.pointer.reset();
  s.inputIdle = false;
  s.inputWakePending = false;
  s.suspendDepth = 0;
  s.suspendCount = 0;
}

}  // namespace detail

bool initConsole(const ConsoleOptions& options, std::string& error) {
  restoreScreen();
  releaseDrawing();  // a new console: its drawing thread claims it anew
  std::lock_guard lifecycle(lifecycleMutex());
  error.clear();
  // A child given the terminal must find it in its normal modes.
  setTerminalLending({suspendConsole, resumeConsole});
  if (options.backend == ConsoleBackend::Headless) {
    detail::activateConsole(ConsoleBackend::Headless, options.rows, options.cols, options.mouse,
                            options.acceptScreenMode);
    return true;
  }
  error = terminalProblem();
  if (!error.empty()) return false;
  if (!detail::startTerminal(error)) return false;
  static bool exitHookInstalled = false;
  if (!exitHookInstalled) exitHookInstalled = std::atexit(restoreAtExit) == 0;
  return true;
}

bool consoleAvailable() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return s.active;
}

ConsoleBackend consoleBackend() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return s.backend;
}

bool setScreenMode(uint16_t rows, uint16_t cols) {
  std::lock_guard lifecycle(lifecycleMutex());
  ConsoleState& s = consoleState();
  ConsoleBackend backend;
  {
    std::lock_guard lock(s.mutex);
    if (!s.active) return false;
    if (rows == 0) rows = s.rows;
    if (cols == 0) cols = s.cols;
    backend = s.backend;
    if (backend == ConsoleBackend::Headless) {
      if (!s.acceptScreenMode) return false;
      detail::resizeGrid(s, rows, cols);
      return true;
    }
  }
  return detail::requestTerminalSize(rows, cols);
}

void restoreScreen() {
  std::lock_guard lifecycle(lifecycleMutex());
  if (!consoleAvailable()) return;
  if (consoleBackend() == ConsoleBackend::Terminal) detail::stopTerminal();
  deactivate();
}

void suspendConsole() {
  std::lock_guard lifecycle(lifecycleMutex());
  ConsoleState& s = consoleState();
  {
    std::lock_guard lock(s.mutex);
    if (!s.active) return;
    ++s.suspendCount;
    if (s.suspendDepth++ > 0 || s.backend != ConsoleBackend::Terminal) return;
  }
  detail::suspendTerminal();
}

void resumeConsole() {
  std::lock_guard lifecycle(lifecycleMutex());
  ConsoleState& s = consoleState();
  {
    std::lock_guard lock(s.mutex);
    if (!s.active || s.suspendDepth == 0) return;
    if (--s.suspendDepth > 0 || s.backend != ConsoleBackend::Terminal) return;
  }
  detail::resumeTerminal();
}

void repaintScreen() {
  std::lock_guard lifecycle(lifecycleMutex());
  ConsoleState& s = consoleState();
  {
    std::lock_guard lock(s.mutex);
    if (!s.active) return;
    ++s.repaintCount;
    if (s.backend != ConsoleBackend::Terminal) return;
  }
  detail::repaintTerminal();
}

}  // namespace talmir::platform
