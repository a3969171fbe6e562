#include "ui/input_thread.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "headless_ui.h"
#include "ui/list_selector.h"

namespace talmir::ui {
namespace {

using namespace talmir::testing;
using namespace talmir::testing::keys;
using platform::MouseEvent;
using platform::WAIT_FOREVER;

TEST(InputCodes, ClicksOnTheMainScreenBecomeKeyCodes) {
  const ClickPlaces places{80, 8, 20};
  using platform::MOUSE_LEFT;
  using platform::MOUSE_RIGHT;
  struct Case {
    MouseEvent event;
    int code;  // -1: nothing
    int clickRow;
  };
  const Case cases[] = {
      {{MOUSE_LEFT, 0, 40}, 0x44, -1},  // the menu, as F10
      {{MOUSE_RIGHT, 0, 40}, -1, -1},
      {{MOUSE_RIGHT, 10, 5}, RIGHT_CLICK_CODE, 10},  // that node, then its context menu
      {{MOUSE_LEFT, 10, 5}, 0xFF, 10},
      {{MOUSE_LEFT, 20, 1}, 0xFF, 20},
      {{MOUSE_LEFT, 10, 0}, -1, -1},   // the frame column
      {{MOUSE_LEFT, 10, 79}, -1, -1},  // the last column off the arrow rows
      {{MOUSE_RIGHT, 7, 79}, -1, -1},
      {{MOUSE_LEFT, 7, 79}, 0x48, -1},
      {{MOUSE_LEFT, 19, 79}, 0x50, -1},
      {{MOUSE_LEFT, 6, 70}, 0x17, -1},  // the three history arrows
      {{MOUSE_LEFT, 6, 72}, 0x18, -1},
      {{MOUSE_LEFT, 6, 74}, 0x1E, -1},
      {{MOUSE_LEFT, 6, 71}, -1, -1},
      {{platform::MOUSE_MOVE, 10, 5}, -1, -1},
      // The wheel over a row or the menu line scrolls; it never clicks.
      {{platform::MOUSE_WHEEL_DOWN, 10, 5}, WHEEL_DOWN_CODE, -1},
      {{platform::MOUSE_WHEEL_UP, 0, 40}, WHEEL_UP_CODE, -1},
  };
  for (const Case& c : cases) {
    const std::optional<MouseCode> got = mouseCode(c.event, places);
    SCOPED_TRACE(std::to_string(c.event.state) + " at " + std::to_string(c.event.row) + "," +
                 std::to_string(c.event.col));
    ASSERT_EQ(got.has_value(), c.code >= 0);
    if (!got) continue;
    EXPECT_EQ(got->code, static_cast<uint32_t>(c.code));
    EXPECT_EQ(got->clickRow, c.clickRow);
  }
}

// A typed letter or digit never has the code of an extended key ("H" is not
// Up, "2" not Alt-M, "D" not F10); the command characters keep theirs.
TEST(InputCodes, TypedCharactersAreNoCommandKeys) {
  for (int ch = 0x21; ch < 0x100; ++ch) {
    if (ch == '+' || ch == '-' || ch == '?') continue;
    const uint32_t code = keyCode(platform::cp437Key(static_cast<uint8_t>(ch)));
    SCOPED_TRACE(ch);
    EXPECT_TRUE(isTypedCode(code));
    EXPECT_EQ(code - TYPED_CODE, static_cast<uint32_t>(ch));
    for (int scan = 1; scan < 0x100; ++scan) ASSERT_NE(code, keyCode(platform::extendedKey(scan)));
  }
  const std::pair<platform::Key, uint32_t> kept[] = {
      {platform::charKey(' '), 0x20},         {platform::charKey(platform::CH_ENTER), 0x0D},
      {platform::charKey(platform::CH_ESCAPE), 0x1B}, {platform::charKey(0x01), 0x01},
      {platform::charKey(0x03), CTRL_C_CODE}, {platform::charKey(0x0C), CTRL_L_CODE},
      {platform::charKey(0x17), TYPED_CODE + 0x17},  // Ctrl-W is not Alt-I
  };
  for (const auto& [key, code] : kept) EXPECT_EQ(keyCode(key), code) << int(key.ch);
}

class InputThreadTest : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    inputHandover.pendingKey = 0;
    inputHandover.clickRow = 0;
    inputHandover.listTop = 8;
    inputHandover.listBottom = 20;
    platform::resetEventSem(inputHandover.wakeUp);
    platform::resetEventSem(inputHandover.keyDone);
    thread = startInputThread();
  }
  void TearDown() override {
    if (thread.joinable()) stopInputThread(thread);
    HeadlessUi::TearDown();
  }

  // What the main loop does on a wake-up: take the code.
  uint32_t takeCode() {
    EXPECT_TRUE(platform::waitEventSem(inputHandover.wakeUp, 5000));
    platform::resetEventSem(inputHandover.wakeUp);
    return inputHandover.pendingKey.exchange(0);
  }
  void keyDone() { platform::postEventSem(inputHandover.keyDone); }

  std::thread thread;
};

TEST_F(InputThreadTest, HandsOverOneCodeAndWaitsUntilTheLoopIsDone) {
  platform::headless::injectKey(platform::charKey('a'));
  EXPECT_EQ(takeCode(), TYPED_CODE + 'a');
  // While the loop works on the code, a selector reads the keys itself.
  const uint8_t colours[4] = {0x17, 0x1F, 0x71, 0x1E};
  ListItems items = {{.text = "one", .key = '1'}, {.text = "two", .key = '2'}};
  platform::headless::injectKeys(std::vector<platform::Key>{Down, Enter});
  EXPECT_EQ(selectFromList(items, 10, 3, 0, colours, 0, "", ""), '2');
  platform::setMouseEventMask(platform::MOUSE_MASK_ALL);
  EXPECT_FALSE(platform::waitEventSem(inputHandover.wakeUp, 0));
  keyDone();
  EXPECT_TRUE(platform::headless::waitUntilInputIdle());
  EXPECT_EQ(platform::mouseEventMask(), platform::MOUSE_MASK_BUTTONS);
  EXPECT_FALSE(platform::waitEventSem(inputHandover.wakeUp, 0));  // nothing typed meanwhile is left over

  platform::headless::injectKey(Up);
  EXPECT_EQ(takeCode(), platform::SCAN_UP);
  keyDone();
  platform::headless::injectMouse({platform::MOUSE_LEFT, 12, 30});
  EXPECT_EQ(takeCode(), CLICK_CODE);
  EXPECT_EQ(inputHandover.clickRow, 12);
  keyDone();
}

// How often the thread named "input" of this process gave up the processor.
long inputThreadSwitches() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name != "input") continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  }
  return -1;
}

// Idle, the thread sleeps until there is input: no wake-up by a clock.
TEST_F(InputThreadTest, SleepsWhileNothingHappens) {
  EXPECT_TRUE(platform::headless::waitUntilInputIdle());
  const long before = inputThreadSwitches();
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LE(inputThreadSwitches() - before, 1);
  platform::headless::resizeScreen(30, 90);  // a new size still comes through
  EXPECT_EQ(takeCode(), RESIZE_CODE);
  keyDone();
}

TEST_F(InputThreadTest, StopsWhetherPollingOrParked) {
  EXPECT_TRUE(platform::headless::waitUntilInputIdle());
  stopInputThread(thread);  // polling, no key pressed
  EXPECT_FALSE(thread.joinable());

  thread = startInputThread();
  platform::headless::injectKey(Enter);
  EXPECT_EQ(takeCode(), platform::CH_ENTER);
  stopInputThread(thread);  // parked: the loop never posted key-done
  EXPECT_FALSE(thread.joinable());
  EXPECT_FALSE(inputHandover.inputRunning);
}

}  // namespace
}  // namespace talmir::ui
