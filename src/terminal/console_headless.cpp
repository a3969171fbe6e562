// What tests use on the headless console: input injection and screen read-back.
#include <chrono>

#include "terminal/console.h"
#include "terminal/console_state.h"
#include "charset/cp437.h"

namespace talmir::platform::headless {
namespace {

using detail::ConsoleState;
using detail::consoleState;

std::string rowBytes(ConsoleState& s, int row, int col, int count) {
  std::string out;
  if (row < 0 || row >= s.rows) return out;
  for (int c = std::max(col, 0); c < s.cols && c < col + count; ++c)
    out += static_cast<char>(s.grid[static_cast<size_t>(row) * s.cols + c].ch);
  return out;
}

}  // namespace

void injectKey(Key key) {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  detail::queueKeyLocked(s, key);
}

void injectKeys(std::span<const Key> keys) {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  for (Key key : keys) detail::queueKeyLocked(s, key);
}

void injectText(std::string_view text) {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  for (char c : text) detail::queueKeyLocked(s, charKey(static_cast<uint8_t>(c)));
}

void injectMouse(MouseEvent event) {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  detail::queueMouseLocked(s, event);
}

bool waitUntilInputIdle(int timeoutMs) {
  ConsoleState& s = consoleState();
  std::unique_lock lock(s.mutex);
  return s.inputChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return s.inputIdle && s.keys.empty() && s.mouse.empty(); });
}

std::string screenLine(int row) { return charset::cp437ToUtf8(screenLineBytes(row)); }

std::string screenLineBytes(int row) {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return rowBytes(s, row, 0, s.cols);
}

std::vector<std::string> screenLines() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  std::vector<std::string> lines;
  for (int row = 0; row < s.rows; ++row) lines.push_back(charset::cp437ToUtf8(rowBytes(s, row, 0, s.cols)));
  return lines;
}

std::string screenText(int row, int col, int count) {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return charset::cp437ToUtf8(rowBytes(s, row, col, count));
}

Cell cellAt(int row, int col) {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  if (row < 0 || row >= s.rows || col < 0 || col >= s.cols) return Cell{};
  return s.grid[static_cast<size_t>(row) * s.cols + col];
}

void resizeScreen(uint16_t rows, uint16_t cols) {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  detail::terminalResizedLocked(s, rows, cols);
}

int suspendCount() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return s.suspendCount;
}

int repaintCount() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return s.repaintCount;
}

}  // namespace talmir::platform::headless
