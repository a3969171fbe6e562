#include "ui/help_about.h"

#include <string>
#include <vector>

#include "config/settings.h"
#include "headless_ui.h"

namespace talmir::ui {
namespace {

using namespace talmir::testing;
using namespace talmir::testing::keys;
using platform::headless::screenLine;
using platform::headless::screenLines;
using platform::headless::screenText;

class HelpAboutTest : public HeadlessUi {
 protected:
  void TearDown() override {
    config::settings.binkleyMode = false;
    HeadlessUi::TearDown();
  }
};

TEST_F(HelpAboutTest, HelpWindowOn80x25) {
  const std::vector<std::string> before = screenLines();
  auto running = startUi([] {
    showHelp();
    return 0;
  });
  EXPECT_EQ(charAt(1, 2), 0xC9);
  EXPECT_EQ(charAt(24, 77), 0xBC);
  EXPECT_EQ(attrAt(1, 2), 0x34);
  EXPECT_EQ(screenText(1, 4, 21), "TALMIR, Help for keys");
  EXPECT_EQ(screenText(3, 4, 41), "F1           : gives you this help screen");
  EXPECT_EQ(attrAt(3, 4), 0x30);
  EXPECT_EQ(screenText(13, 6, 7), "HOTKEYS");
  EXPECT_EQ(attrAt(13, 6), 0x34);
  // The status letters of the mailer's state.
  EXPECT_EQ(screenText(21, 4, 67), "Status B, W  : busy now (.bsy/.csy) / mailer holds its calls (.hld)");
  EXPECT_EQ(screenText(22, 4, 31), "ESC          : terminate TALMIR");
  // The OK button, focused, on row 22 from column 62.
  EXPECT_EQ(charAt(22, 62), 0x10);
  EXPECT_EQ(attrAt(22, 62), 0x4E);
  EXPECT_NE(screenText(22, 62, 10).find("OK"), std::string::npos);
  finish(running, {Esc});
  EXPECT_EQ(screenLines(), before);
}

// The help names Ctrl-A and the other control keys, and its Status button
// explains each of the twelve places of the status column.
TEST_F(HelpAboutTest, HelpExplainsEveryStatusPlaceAndTheControlKeys) {
  const std::vector<std::string> before = screenLines();
  auto running = startUi([] {
    showHelp();
    return 0;
  });
  auto shown = [] {
    std::string all;
    for (const std::string& line : screenLines()) all += line + "\n";
    return all;
  };
  for (const char* key : {"Ctrl-A : session activity", "?      : this help", "0-9, / : go to an address",
                          "Ctrl-L : redraw", "Ctrl-C : terminate"})
    EXPECT_NE(shown().find(key), std::string::npos) << key;
  platform::headless::injectKeys(std::vector{Left, Enter});
  ASSERT_TRUE(platform::headless::waitUntilInputIdle());
  const std::string letters = shown();
  EXPECT_NE(letters.find("Status letters"), std::string::npos) << letters;
  for (const char* place : {"  1    F ", "  1    $ ", "  1    other ", "  2    N ", "  3    B ", "  4    C ",
                            "  5    W ", "  6    H ", "  7    - ", "  8    D ", "  9    - ", " 10    I ",
                            " 11    - ", " 12    R "})
    EXPECT_NE(letters.find(place), std::string::npos) << place;
  platform::headless::injectKey(Esc);  // back to the keys
  ASSERT_TRUE(platform::headless::waitUntilInputIdle());
  EXPECT_NE(shown().find("Help for keys"), std::string::npos);
  EXPECT_EQ(shown().find("Status letters"), std::string::npos);
  finish(running, {Esc});
  EXPECT_EQ(screenLines(), before);
}

TEST_F(HelpAboutTest, HelpWaitsForOkWithoutTimingOut) {
  useRacingIdleClock();
  auto running = startUi([] {
    showHelp();
    return 0;
  });
  EXPECT_EQ(running.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  platform::headless::injectMouse({platform::MOUSE_LEFT, 22, 65});
  EXPECT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST_F(HelpAboutTest, AboutNamesTheOutboundMode) {
  struct Case {
    bool binkley;
    const char* ending;
  };
  for (const Case& c : {Case{false, "(XenMode)"}, Case{true, "(BinkMode)"}}) {
    config::settings.binkleyMode = c.binkley;
    const std::string title =
        "TALMIR, Outbound Manager V 1.00.pre1  " + std::string(c.ending);
    EXPECT_EQ(programTitle(), title);
    ListContext context;
    auto running = startUi([&] {
      showAbout(0, context);
      return 0;
    });
    // 70 x 11 centred: columns 5..74, rows 7..17; the line centred on row 9.
    EXPECT_EQ(charAt(7, 5), 0xC9);
    EXPECT_EQ(charAt(17, 74), 0xBC);
    EXPECT_EQ(screenText(7, 7, 13), "ABOUT Talmir:");
    const int col = 5 + (69 - static_cast<int>(title.size())) / 2 + 1;
    EXPECT_EQ(screenText(9, col, static_cast<int>(title.size())), title);
    EXPECT_EQ(attrAt(9, col), 0x17);
    EXPECT_EQ(charAt(15, 34), 0x10);  // OK at cols / 2 - 6, two rows above the bottom
    finish(running, {Enter});
  }
}

TEST_F(HelpAboutTest, AboutAsAMenuActionLeavesTheMenuAsItWas) {
  ListItems menu = {
      {.text = "&Quit", .key = 'q'},
      {.text = "A&bout TALMIR        ", .key = 'b', .type = ENTRY_ACTION, .action = showAbout},
  };
  const uint8_t colours[4] = {0x17, 0x1F, 0x71, 0x1E};
  auto running = startUi([&] { return selectFromList(menu, 10, 3, 0, colours, LIST_MENU, "", ""); });
  press({charKey('b')});
  EXPECT_EQ(screenText(7, 7, 13), "ABOUT Talmir:");
  press({Enter});
  EXPECT_EQ(screenText(7, 7, 13).find("ABOUT"), std::string::npos);
  EXPECT_EQ(attrAt(5, 12), 0x71);  // the bar still on the About entry
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_EQ(menu.size(), 2u);
}

}  // namespace
}  // namespace talmir::ui
