// What tests use on the headless console: input injection and screen read-back.
#include <chrono>

#include "charset/cp437.h"
#include "charset/utf8.h"
#include "terminal/console.h"
#include "terminal/console_state.h"

namespace talmir::platform::headless {
namespace {

using detail::ConsoleState;
using detail::consoleState;

template <typename Put>
void forRowCells(ConsoleState& s, int row, int col, int count, Put put) {
  if (row < 0 || row >= s.rows) return;
  for (int c = std::max(col, 0); c < s.cols && c < col + count; ++c) put(s.grid[static_cast<size_t>(row) * s.cols + c]);
}

std::string rowBytes(ConsoleState& s, int row, int col, int count) {
  std::string out;
  forRowCells(s, row, col, count, [&](const Cell& cell) {
    if (cell.ch == WIDE_RIGHT) {
      out += ' ';
      return;
    }
    auto byte = charset::unicodeToCp437(cell.ch);
    out += byte ? static_cast<char>(*byte) : '?';
  });
  return out;
}

std::string rowText(ConsoleState& s, int row, int col, int count) {
  std::string out;
  forRowCells(s, row, col, count, [&](const Cell& cell) {
    if (cell.ch == WIDE_RIGHT) return;
    charset::appendUtf8(out, cell.ch);
    for (char16_t mark : cell.marks)
      if (mark != 0) charset::appendUtf8(out, mark);
  });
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
  for (char c : text) detail::queueKeyLocked(s, cp437Key(static_cast<uint8_t>(c)));
}

void injectUtf8(std::string_view text) {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  for (char32_t ch : charset::decodeUtf8(text)) detail::queueKeyLocked(s, charKey(ch));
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

std::string screenLine(int row) {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return rowText(s, row, 0, s.cols);
}

std::string screenLineBytes(int row) {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return rowBytes(s, row, 0, s.cols);
}

std::vector<std::string> screenLines() {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  std::vector<std::string> lines;
  for (int row = 0; row < s.rows; ++row) lines.push_back(rowText(s, row, 0, s.cols));
  return lines;
}

std::string screenText(int row, int col, int count) {
  ConsoleState& s = consoleState();
  std::lock_guard lock(s.mutex);
  return rowText(s, row, col, count);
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
