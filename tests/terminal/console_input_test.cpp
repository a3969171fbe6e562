// The keyboard and mouse queues of the headless console, as a program on
// another thread sees them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "terminal/console.h"

namespace talmir::platform {
namespace {

using namespace std::chrono_literals;

class ConsoleInput : public ::testing::Test {
 protected:
  void SetUp() override { start(true); }
  void TearDown() override { restoreScreen(); }

  static void start(bool mouse) {
    ConsoleOptions options;
    options.backend = ConsoleBackend::Headless;
    options.mouse = mouse;
    std::string error;
    ASSERT_TRUE(initConsole(options, error)) << error;
  }
};

TEST_F(ConsoleInput, KeysComeInOrderAndPushedKeysComeFirst) {
  headless::injectText("ab");
  headless::injectKey(extendedKey(SCAN_F10));
  EXPECT_EQ(peekKey(), charKey('a'));
  EXPECT_EQ(peekKey(), charKey('a'));  // peeking takes nothing
  pushKey(charKey('O'));
  EXPECT_EQ(readKey(), charKey('O'));
  EXPECT_EQ(readKey(), charKey('a'));
  EXPECT_EQ(readKey(), charKey('b'));
  Key f10 = readKey();
  EXPECT_TRUE(isExtended(f10));
  EXPECT_EQ(f10.scan, 0x44);
  EXPECT_FALSE(peekKey().has_value());
  EXPECT_FALSE(readKeyWithin(0).has_value());
}

TEST_F(ConsoleInput, FlushDropsTypedAheadKeys) {
  headless::injectText("xyz");
  flushKeys();
  EXPECT_FALSE(peekKey().has_value());
}

TEST_F(ConsoleInput, BlockingReadsWakeForKeysFromOtherThreadsAndForTheEnd) {
  std::atomic<int> got{-1};
  std::thread reader([&] { got = readKey().ch; });
  std::this_thread::sleep_for(20ms);
  headless::injectKey(charKey(CH_ENTER));
  reader.join();
  EXPECT_EQ(got, CH_ENTER);

  std::thread waiter([&] { got = readKeyWithin(60000).has_value() ? 1 : 0; });
  ASSERT_TRUE(headless::waitUntilInputIdle());  // the waiter is waiting
  restoreScreen();                              // shutdown must not hang on it
  waiter.join();
  EXPECT_EQ(got, 0);
}

TEST_F(ConsoleInput, WaitForInputReturnsOnAKeyOrAMouseEventOrTheTimeOut) {
  EXPECT_FALSE(waitForInput(10));
  headless::injectMouse(MouseEvent{MOUSE_LEFT, 3, 4});
  EXPECT_TRUE(waitForInput(1000));
  flushMouse();
  std::thread typist([] {
    std::this_thread::sleep_for(20ms);
    headless::injectKey(charKey('q'));
  });
  EXPECT_TRUE(waitForInput(60000));
  typist.join();
}

// The input thread's wait: no time limit, ended by input, a new terminal size
// or a wake-up, even one that came before the wait began.
TEST_F(ConsoleInput, WaitForInputOrResizeEndsOnlyForInputASizeOrAWakeUp) {
  const std::function<void()> wakers[] = {
      [] { headless::injectKey(charKey('k')); },
      [] {
        headless::injectMouse(MouseEvent{MOUSE_LEFT, 1, 1});
      },
      [] { headless::resizeScreen(30, 90); },
      [] { wakeInputWaiter(); },
  };
  for (const auto& wake : wakers) {
    const uint32_t size = resizeCount();
    std::atomic<bool> ended{false};
    std::thread waiter([&] {
      waitForInputOrResize(size);
      ended = true;
    });
    ASSERT_TRUE(headless::waitUntilInputIdle());  // the waiter is waiting
    EXPECT_FALSE(ended);
    wake();
    waiter.join();
    flushKeys();
    flushMouse();
  }
  wakeInputWaiter();
  waitForInputOrResize(resizeCount());  // returns at once: the wake-up was pending
}

// A program loop like the toolkit's: poll, sleep, read. The test hands it
// keys one batch at a time and looks at the screen only once the program has
// dealt with the batch.
TEST_F(ConsoleInput, WaitUntilInputIdleReturnsOnlyAfterTheProgramHandledEveryKey) {
  std::atomic<bool> done{false};
  std::thread program([&] {
    int count = 0;
    while (!done) {
      if (!peekKey()) {
        std::this_thread::sleep_for(2ms);
        continue;
      }
      Key key = readKey();
      std::this_thread::sleep_for(5ms);  // handling takes a while
      writeCharStrAtt(0, count++, std::string(1, static_cast<char>(key.ch)), 0x07);
    }
  });
  for (const char* batch : {"abc", "de", "fghij"}) {
    headless::injectText(batch);
    ASSERT_TRUE(headless::waitUntilInputIdle());
  }
  EXPECT_EQ(headless::screenText(0, 0, 11), "abcdefghij ");
  done = true;
  program.join();
}

TEST_F(ConsoleInput, WaitUntilInputIdleTimesOutWhileNobodyReads) {
  headless::injectText("k");
  EXPECT_FALSE(headless::waitUntilInputIdle(50));
}

TEST_F(ConsoleInput, TheEventMaskDecidesWhichMouseEventsAreQueued) {
  ASSERT_NE(mouseHandle(), 0);
  EXPECT_EQ(mouseEventMask(), MOUSE_MASK_BUTTONS);
  headless::injectMouse(MouseEvent{MOUSE_MOVE, 1, 1});  // plain movement: dropped
  headless::injectMouse(MouseEvent{MOUSE_LEFT, 2, 3});
  headless::injectMouse(MouseEvent{MOUSE_RIGHT, 4, 5});
  headless::injectMouse(MouseEvent{MOUSE_LEFT, 25, 0});  // outside the grid
  EXPECT_EQ(readMouseEvent(), (MouseEvent{MOUSE_LEFT, 2, 3}));
  EXPECT_EQ(readMouseEvent(), (MouseEvent{MOUSE_RIGHT, 4, 5}));
  EXPECT_FALSE(readMouseEvent().has_value());

  setMouseEventMask(MOUSE_MASK_ALL);
  headless::injectMouse(MouseEvent{MOUSE_MOVE, 7, 8});
  EXPECT_EQ(readMouseEvent(), (MouseEvent{MOUSE_MOVE, 7, 8}));
  EXPECT_EQ(mousePointerPosition(), (ScreenPos{7, 8}));

  headless::injectMouse(MouseEvent{MOUSE_LEFT, 9, 9});
  flushMouse();
  EXPECT_FALSE(readMouseEvent().has_value());
  EXPECT_EQ(mousePointerPosition(), (ScreenPos{9, 9}));  // the pointer moved all the same
}

TEST_F(ConsoleInput, PointerStartsAtTheCentreAndHidesAndShows) {
  EXPECT_EQ(mousePointerPosition(), (ScreenPos{12, 40}));
  EXPECT_TRUE(mousePointerShown());
  hideMousePointer();
  EXPECT_FALSE(mousePointerShown());
  showMousePointer();
  EXPECT_TRUE(mousePointerShown());
}

TEST_F(ConsoleInput, WithoutAMouseEveryMouseCallDoesNothing) {
  start(false);
  EXPECT_EQ(mouseHandle(), 0);
  headless::injectMouse(MouseEvent{MOUSE_LEFT, 2, 3});
  EXPECT_FALSE(readMouseEvent().has_value());
  EXPECT_FALSE(mousePointerPosition().has_value());
  showMousePointer();
  EXPECT_FALSE(mousePointerShown());
  EXPECT_FALSE(waitForInput(0));
}

TEST_F(ConsoleInput, SuspendAndResumeNestAndAreCounted) {
  suspendConsole();
  suspendConsole();
  resumeConsole();
  resumeConsole();
  resumeConsole();  // one too many is ignored
  EXPECT_EQ(headless::suspendCount(), 2);
}

}  // namespace
}  // namespace talmir::platform
