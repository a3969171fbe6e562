// Running toolkit calls on the headless console: a fresh 80 x 25 screen per
// test, scripted keys, and the screen read back.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <initializer_list>
#include <memory>
#include <string>

#include "terminal/console.h"
#include "terminal/drawing_thread.h"
#include "ui/idle_clock.h"
#include "ui/main_queue.h"
#include "ui/main_screen.h"
#include "ui/window.h"

namespace talmir::testing {

namespace keys {
using platform::charKey;
using platform::extendedKey;
inline const platform::Key Enter = charKey(platform::CH_ENTER);
inline const platform::Key Esc = charKey(platform::CH_ESCAPE);
inline const platform::Key Backspace = charKey(platform::CH_BACKSPACE);
inline const platform::Key Space = charKey(' ');
inline const platform::Key CtrlY = charKey(0x19);
inline const platform::Key Up = extendedKey(platform::SCAN_UP);
inline const platform::Key Down = extendedKey(platform::SCAN_DOWN);
inline const platform::Key Left = extendedKey(platform::SCAN_LEFT);
inline const platform::Key Right = extendedKey(platform::SCAN_RIGHT);
inline const platform::Key Delete = extendedKey(platform::SCAN_DELETE);
inline const platform::Key PgUp = extendedKey(platform::SCAN_PGUP);
inline const platform::Key PgDn = extendedKey(platform::SCAN_PGDN);
inline const platform::Key F1 = extendedKey(platform::SCAN_F1);
inline const platform::Key F2 = extendedKey(platform::SCAN_F1 + 1);
inline const platform::Key F10 = extendedKey(platform::SCAN_F10);
}  // namespace keys

class HeadlessUi : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    platform::ConsoleOptions options;
    options.backend = platform::ConsoleBackend::Headless;
    ASSERT_TRUE(platform::initConsole(options, error)) << error;
    // The test's thread draws, as the main thread does in the program: a
    // draw from any other thread aborts the test (debug builds).
    platform::claimDrawing();
    ui::initScreen();
    ui::setMainScreenHidden(false);
    ui::setMainScreenCovered(false);
    ui::clearOverviewPanel();
    ui::discardPosted();  // nothing of an earlier test lands on this screen
  }
  void TearDown() override {
    ui::setIdleClock({});
    platform::restoreScreen();
  }
};

// A clock that jumps a second at every look: idle time-outs pass at once.
inline void useRacingIdleClock() {
  auto now = std::make_shared<std::atomic<uint32_t>>(0);
  ui::setIdleClock([now] { return now->fetch_add(1000) + 1000; });
}

// Starts a toolkit call on a second thread, as the main loop would run it,
// and returns once it waits for input. The call's thread draws until it
// returns; the test's thread meanwhile only types and reads the screen.
template <typename F>
auto startUi(F call) {
  auto running = std::async(std::launch::async, [call = std::move(call)]() mutable {
    platform::DrawingLoan loan;
    return call();
  });
  EXPECT_TRUE(platform::headless::waitUntilInputIdle());
  return running;
}

// Types keys one at a time, each once the call waits for input again.
inline void press(std::initializer_list<platform::Key> keys) {
  for (platform::Key key : keys) {
    platform::headless::injectKey(key);
    EXPECT_TRUE(platform::headless::waitUntilInputIdle());
  }
}

inline void typeText(const std::string& text) {
  for (char c : text) press({platform::cp437Key(static_cast<uint8_t>(c))});
}

// Types UTF-8 text as a UTF-8 terminal does: a key a character.
inline void typeUtf8(const std::string& text) {
  platform::headless::injectUtf8(text);
  EXPECT_TRUE(platform::headless::waitUntilInputIdle());
}

// Types the keys that end the call and returns its result.
template <typename T>
T finish(std::future<T>& running, std::initializer_list<platform::Key> keys) {
  for (platform::Key key : keys) platform::headless::injectKey(key);
  EXPECT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  return running.get();
}

// Raw code page 437 bytes of a piece of a row.
inline std::string bytesAt(int row, int col, int count) {
  return platform::headless::screenLineBytes(row).substr(col, count);
}

// True when any row of the screen holds the text.
inline bool shownOnScreen(const std::string& text) {
  for (const std::string& line : platform::headless::screenLines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// The cell's character as the code page 437 byte the program wrote ('?' for others).
inline uint8_t charAt(int row, int col) {
  return static_cast<uint8_t>(platform::headless::screenLineBytes(row).at(static_cast<size_t>(col)));
}
inline uint8_t attrAt(int row, int col) { return platform::headless::cellAt(row, col).attr; }

}  // namespace talmir::testing
