#include "ui/dialogs.h"

#include <functional>
#include <string>
#include <vector>

#include "core/result_codes.h"
#include "headless_ui.h"
#include "ui/colours.h"
#include "ui/edit_line.h"
#include "ui/input_dialog.h"
#include "ui/message_box.h"

namespace talmir::ui {
namespace {

using namespace talmir::testing;
using namespace talmir::testing::keys;
using platform::MouseEvent;

class DialogTest : public HeadlessUi {};

void mouse(uint16_t state, int row, int col) {
  platform::headless::injectMouse(MouseEvent{state, uint16_t(row), uint16_t(col)});
  EXPECT_TRUE(platform::headless::waitUntilInputIdle());
}
void click(int row, int col) { mouse(platform::MOUSE_LEFT, row, col); }
void hover(int row, int col) { mouse(platform::MOUSE_MOVE, row, col); }
// The input that ends a running dialog: nothing to wait for afterwards.
void lastKey(platform::Key key) { platform::headless::injectKey(key); }
void lastClick(int row, int col) {
  platform::headless::injectMouse(MouseEvent{platform::MOUSE_LEFT, uint16_t(row), uint16_t(col)});
}

// ---- message box -----------------------------------------------------------

TEST_F(DialogTest, NoticeGeometryOn80x25) {
  platform::writeCharStrAtt(11, 10, "under the box", 0x02);
  auto before = platform::headless::screenLines();
  auto running =
      startUi([] { return messageBox("ERROR:", "No userlist found for this domain", 50, 5, MSG_NOTICE); });
  // 51 columns (15..65) by 8 rows (9..16), single frame in 1E.
  EXPECT_EQ(charAt(9, 15), 0xDA);
  EXPECT_EQ(charAt(9, 65), 0xBF);
  EXPECT_EQ(charAt(16, 15), 0xC0);
  EXPECT_EQ(charAt(16, 65), 0xD9);
  EXPECT_EQ(attrAt(9, 15), 0x1E);
  EXPECT_EQ(bytesAt(9, 17, 6), "ERROR:");
  EXPECT_EQ(bytesAt(11, 24, 33), "No userlist found for this domain");  // third row, centred
  EXPECT_EQ(attrAt(11, 24), 0x1E);
  // OK, focused, two rows above the bottom frame, with its shadow.
  EXPECT_EQ(bytesAt(14, 35, 10), "\x10   OK   \x11");
  EXPECT_EQ(attrAt(14, 35), 0x4E);
  EXPECT_EQ(bytesAt(15, 36, 10), std::string(10, '\xDF'));
  EXPECT_EQ(attrAt(15, 36), 0x18);
  EXPECT_EQ(charAt(14, 45), 0xDC);
  EXPECT_EQ(attrAt(14, 45), 0x18);
  EXPECT_EQ(finish(running, {Enter}), 0);
  EXPECT_EQ(platform::headless::screenLines(), before);
}

TEST_F(DialogTest, NoticeAnswersZeroWhicheverWayItEnds) {
  for (platform::Key key : {Enter, Esc}) {
    auto running = startUi([] { return messageBox("Information", "Node is busy.", 60, 0, MSG_NOTICE); });
    EXPECT_EQ(finish(running, {key}), 0);
  }
}

// The screen is laid out anew after a change of size: an open question
// closes as Cancel, never as Yes.
TEST_F(DialogTest, ResizeAnswersAQuestionWithCancel) {
  auto running = startUi([] { return messageBox("BREAK", "Terminate TALMIR ?", 35, 0, MSG_QUESTION); });
  platform::headless::resizeScreen(50, 132);
  EXPECT_EQ(finish(running, {}), 0);
}

TEST_F(DialogTest, QuestionAnswers) {
  // Box rows 9..15: OK spans columns 25..34 and Cancel 45..54 on row 13.
  struct Case {
    const char* name;
    std::function<void()> act;
    int result;
  };
  const Case cases[] = {
      {"Enter on OK", [] { lastKey(Enter); }, 1},
      {"Escape", [] { lastKey(Esc); }, 0},
      {"Right, Enter on Cancel",
       [] {
         press({Right});
         lastKey(Enter);
       },
       0},
      {"click on OK", [] { lastClick(13, 25); }, 1},
      {"click on Cancel", [] { lastClick(13, 54); }, 0},
      {"pointer onto Cancel, Enter",
       [] {
         hover(13, 50);
         lastKey(Enter);
       },
       0},
      {"click beside the buttons, Enter",
       [] {
         click(13, 40);
         lastKey(Enter);
       },
       1},
  };
  for (const Case& c : cases) {
    auto running =
        startUi([] { return messageBox("WARNING", "Really rename mail packet(s) ?", 40, 0, MSG_QUESTION); });
    EXPECT_EQ(bytesAt(13, 25, 10), "\x10   OK   \x11") << c.name;
    EXPECT_EQ(bytesAt(13, 45, 10), "  Cancel  ") << c.name;
    c.act();
    EXPECT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.name;
    EXPECT_EQ(running.get(), c.result) << c.name;
  }
}

TEST_F(DialogTest, SeveralLinesAreCentredOneARow) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one|two|three", {"one", "two", "three"}},
      {"one||three", {"one", "three"}},  // empty pieces take no row
  };
  for (const Case& c : cases) {
    auto running = startUi([&] { return messageBox("Info", c.text, 40, 0, MSG_NOTICE); });
    // Height 0: three rows of text give a box of 9 rows (8..16), 20..60.
    EXPECT_EQ(charAt(8, 20), 0xDA) << c.text;
    EXPECT_EQ(charAt(16, 60), 0xD9) << c.text;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      int len = static_cast<int>(c.lines[i].size());
      EXPECT_EQ(bytesAt(10 + int(i), 20 + (40 - len) / 2 + 1, len), c.lines[i]) << c.text;
    }
    EXPECT_EQ(bytesAt(10 + int(c.lines.size()), 21, 39), std::string(39, ' ')) << c.text;
    finish(running, {Enter});
  }
}

TEST_F(DialogTest, LineWiderThanTheBoxWidensIt) {
  std::string message = core::resultMessage(core::RC_FILE_PROBLEM);
  ASSERT_GT(message.size(), 40u);
  auto running = startUi([&] { return messageBox("WARNING", message, 40, 0, MSG_NOTICE); });
  // Box rows 9..15; the frame's corners give its columns.
  std::string top = platform::headless::screenLineBytes(9);
  size_t left = top.find('\xDA');
  size_t right = top.find('\xBF');
  EXPECT_GT(right - left - 1, message.size());
  size_t at = platform::headless::screenLineBytes(11).find(message);
  EXPECT_TRUE(at > left && at + message.size() < right) << at;
  EXPECT_EQ(charAt(11, int(left)), 0xB3);
  EXPECT_EQ(charAt(11, int(right)), 0xB3);
  finish(running, {Enter});
}

// An error naming a long path and the system's reason: broken into rows
// within the screen, all of it inside the frame, the button below it.
TEST_F(DialogTest, TextWiderThanTheScreenIsBrokenIntoRowsInsideTheFrame) {
  const std::string path = "/var/spool/ftn/outbound/" + std::string(70, 'x') + "/fidonet.003/01c20001.pnt";
  const std::string message = "Cannot create " + path + "/00000001.clo: Permission denied";
  auto before = platform::headless::screenLines();
  auto running = startUi([&] { return messageBox("ERROR:", message, 40, 5, MSG_NOTICE); });
  int top = -1, bottom = -1;
  for (int row = 0; row < 25; ++row) {
    const std::string line = platform::headless::screenLineBytes(row);
    if (top < 0 && line.find('\xDA') != std::string::npos) top = row;
    if (line.find('\xC0') != std::string::npos) bottom = row;
  }
  ASSERT_GE(top, 0);
  ASSERT_GT(bottom, top);
  const std::string topLine = platform::headless::screenLineBytes(top);
  const size_t left = topLine.find('\xDA'), right = topLine.find('\xBF');
  ASSERT_LT(right, 80u);
  std::string shown;
  int buttonRow = -1;
  for (int row = top + 1; row < bottom; ++row) {
    const std::string line = platform::headless::screenLineBytes(row);
    EXPECT_EQ(charAt(row, int(left)), 0xB3) << row;
    EXPECT_EQ(charAt(row, int(right)), 0xB3) << row;
    if (line.find("OK") != std::string::npos) buttonRow = row;
    if (buttonRow < 0) shown += line.substr(left + 1, right - left - 1);
  }
  std::erase(shown, ' ');
  std::string words = message;
  std::erase(words, ' ');
  EXPECT_EQ(shown, words);
  EXPECT_GT(buttonRow, top + 3);
  finish(running, {Enter});
  EXPECT_EQ(platform::headless::screenLines(), before);
}

// ---- dialog engine -----------------------------------------------------------

DialogItem choice(const char* label, uint32_t kind, uint16_t value, int16_t y, bool checked) {
  DialogItem item;
  item.label = label;
  item.width = 12;
  item.value = value;
  item.attr = 0x70;
  item.focusAttr = 0x1F;
  item.y = y;
  item.flags = kind | (checked ? DLG_CHECKED : 0);
  return item;
}

// Two radio buttons of group 0 (the second checked), a check box that also
// has group 0, and OK at the origin (10, 5).
std::vector<DialogItem> choices() {
  std::vector<DialogItem> items = {choice("Crash", DLG_RADIO, 10, 0, false),
                                   choice("Hold", DLG_RADIO, 20, 1, true),
                                   choice("Log it", DLG_CHECK, 30, 2, false)};
  DialogItem ok = okButton()[0];
  ok.y = 4;
  items.push_back(ok);
  return items;
}

TEST_F(DialogTest, RadioGroupsAndCheckBoxes) {
  std::vector<DialogItem> items = choices();
  EXPECT_EQ(radioValue(items, 0), 20);
  auto running = startUi([&] { return runDialog(items, 10, 5, DLG_RUN); });
  EXPECT_EQ(bytesAt(5, 10, 9), "( ) Crash");
  EXPECT_EQ(attrAt(5, 10), 0x1F);  // focused
  EXPECT_EQ(bytesAt(6, 10, 3), "(\xFE)");
  press({Space});
  EXPECT_EQ(bytesAt(5, 10, 3), "(\xFE)");
  EXPECT_EQ(bytesAt(6, 10, 3), "( )");
  press({Down, Down, Space});
  EXPECT_EQ(bytesAt(7, 10, 3), "[\xDB]");
  EXPECT_EQ(attrAt(7, 10), 0x1F);
  EXPECT_EQ(attrAt(5, 10), 0x70);
  press({Space, Space});  // toggles off and on
  EXPECT_EQ(finish(running, {Down, Enter}), 1);
  EXPECT_TRUE(items[0].flags & DLG_CHECKED);
  EXPECT_FALSE(items[1].flags & DLG_CHECKED);
  EXPECT_TRUE(items[2].flags & DLG_CHECKED);  // a check box is no member of a radio group
  EXPECT_EQ(radioValue(items, 0), 10);
  EXPECT_EQ(radioValue(items, 1), -1);
  // Shown again, the dialog starts as it was left.
  platform::writeCharStrAtt(5, 10, "   ", 0x07);
  runDialog(items, 10, 5, 0);
  EXPECT_EQ(bytesAt(5, 10, 3), "(\xFE)");
}

TEST_F(DialogTest, FocusMovesRoundAndEnterAnswersItsValue) {
  struct Case {
    std::vector<platform::Key> keys;
    int result;
  };
  const Case cases[] = {
      {{Enter}, 10},
      {{Up, Enter}, 1},  // before the first: the last
      {{Left, Left, Enter}, 30},
      {{Down, Down, Down, Down, Enter}, 10},  // after the last: the first
      {{Right, Enter}, 20},
      {{Esc}, 0},
      {{Space, charKey('x'), extendedKey(platform::SCAN_HOME), Enter}, 10},
  };
  for (const Case& c : cases) {
    std::vector<DialogItem> items = choices();
    platform::headless::injectKeys(c.keys);
    EXPECT_EQ(runDialog(items, 10, 5, DLG_RUN), c.result);
  }
}

TEST_F(DialogTest, MouseMovesTheFocusAndClicksAct) {
  std::vector<DialogItem> items = choices();
  auto running = startUi([&] { return runDialog(items, 10, 5, DLG_RUN); });
  EXPECT_EQ(platform::mouseEventMask(), platform::MOUSE_MASK_ALL);
  hover(9, 14);  // onto OK
  EXPECT_EQ(charAt(9, 10), 0x10);
  EXPECT_EQ(attrAt(5, 10), 0x70);
  click(5, 20);  // on the first radio button: as Space
  EXPECT_EQ(bytesAt(5, 10, 3), "(\xFE)");
  EXPECT_EQ(charAt(9, 10), ' ');
  click(20, 20);  // on no item
  EXPECT_EQ(finish(running, {Enter}), 10);
  EXPECT_EQ(radioValue(items, 0), 10);
  EXPECT_EQ(platform::mouseEventMask(), platform::MOUSE_MASK_BUTTONS);
}

TEST_F(DialogTest, IdleTimeOutOnlyWhenAsked) {
  useRacingIdleClock();
  std::vector<DialogItem> items = okCancelButtons();
  EXPECT_EQ(runDialog(items, 10, 5, DLG_RUN | DLG_TIMEOUT), 0);
  auto running = startUi([&] { return runDialog(items, 10, 5, DLG_RUN); });
  EXPECT_EQ(running.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  EXPECT_EQ(finish(running, {Enter}), 1);
}

TEST_F(DialogTest, DrawOnlyReturnsAtOnce) {
  std::vector<DialogItem> items = okCancelButtons();
  platform::headless::injectKey(Esc);
  EXPECT_EQ(runDialog(items, 20, 3, 0), 0);
  EXPECT_EQ(bytesAt(3, 20, 10), "    OK    ");
  EXPECT_EQ(bytesAt(3, 40, 10), "  Cancel  ");
  EXPECT_TRUE(platform::peekKey().has_value());  // no key was read
}

// ---- input dialog ------------------------------------------------------------

TEST_F(DialogTest, InputDialogWithButton) {
  struct Case {
    const char* name;
    std::vector<platform::Key> keys;
    int result;
    std::string buffer;
  };
  const Case cases[] = {
      {"Enter in the field, then OK", {charKey('1'), charKey('5'), Enter, Enter}, 1, "15"},
      {"Escape in the field", {charKey('1'), Esc}, END_CANCEL, "1"},
      {"Escape on the button", {charKey('7'), Enter, Esc}, 0, "7"},
  };
  for (const Case& c : cases) {
    std::vector<DialogItem> ok = okButton();
    std::string buffer;
    auto running =
        startUi([&] { return inputDialog("Delay schedule", "Enter Delay in min:", buffer, 5, 5, ok, 0); });
    // 5 + 19 + 6 = 30 columns wide: 25..55, rows 8..16.
    EXPECT_EQ(charAt(8, 25), 0xDA) << c.name;
    EXPECT_EQ(charAt(16, 55), 0xD9) << c.name;
    EXPECT_EQ(attrAt(8, 25), mainColour(12)) << c.name;
    EXPECT_EQ(attrAt(9, 26), mainColour(11)) << c.name;
    EXPECT_EQ(bytesAt(8, 27, 14), "Delay schedule") << c.name;
    EXPECT_EQ(bytesAt(10, 27, 19), "Enter Delay in min:") << c.name;
    EXPECT_EQ(attrAt(10, 48), mainColour(13)) << c.name;  // the field at 25 + 19 + 4
    EXPECT_EQ(attrAt(10, 52), mainColour(13)) << c.name;
    EXPECT_EQ(attrAt(10, 53), mainColour(11)) << c.name;
    EXPECT_EQ(bytesAt(14, 35, 10), "    OK    ") << c.name;  // drawn, not focused
    EXPECT_EQ(platform::cursorPos(), (platform::ScreenPos{10, 48})) << c.name;
    for (platform::Key key : c.keys) platform::headless::injectKey(key);
    EXPECT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.name;
    EXPECT_EQ(running.get(), c.result) << c.name;
    EXPECT_EQ(buffer, c.buffer) << c.name;
  }
}

TEST_F(DialogTest, InputDialogWithoutButtonsAnswersTheFieldsEndCode) {
  for (auto [key, end] : {std::pair{Enter, END_ENTER}, {PgDn, END_PGDN}, {Esc, END_CANCEL}}) {
    std::string buffer = "2:240/1";
    platform::headless::injectKeys(std::vector{charKey('x'), key});
    EXPECT_EQ(inputDialog("Nodelist Lookup", "Node:", buffer, 25, 0, {}, FIELD_SHOW), end);
    EXPECT_EQ(buffer, "x2:240/1");
  }
}

// A pasted line end ends the field; the rest of the paste presses no button,
// Escape in it cancels nothing, and the dialog waits for a typed key.
TEST_F(DialogTest, PasteEndsTheFieldButNeverPressesAButton) {
  using platform::extendedKey;
  std::string buffer;
  std::vector<DialogItem> buttons = okCancelButtons();
  auto running = startUi([&] { return inputDialog("Lock keyboard", "Password:", buffer, 20, 20, buttons, 0); });
  std::vector<platform::Key> paste = {extendedKey(platform::SCAN_PASTE_BEGIN), charKey('a'), Esc, charKey('b'),
                                      Enter, Right, Enter, Space, Esc, extendedKey(platform::SCAN_PASTE_END)};
  platform::headless::injectKeys(paste);
  EXPECT_TRUE(platform::headless::waitUntilInputIdle());
  EXPECT_EQ(running.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  EXPECT_EQ(finish(running, {Enter}), 1);
  EXPECT_EQ(buffer, "ab");
}

TEST_F(DialogTest, InputDialogNarrowsAFieldTooWideForTheScreen) {
  std::string buffer;
  std::vector<DialogItem> buttons = okCancelButtons();
  auto running = startUi(
      [&] { return inputDialog("Save Schedules to file", "Filename:", buffer, 255, 70, buttons, 0); });
  // 70 + 9 + 6 = 85 > 78: the window is 78 wide (1..79), the field 63 (14..76).
  EXPECT_EQ(charAt(8, 1), 0xDA);
  EXPECT_EQ(charAt(8, 79), 0xBF);
  EXPECT_EQ(bytesAt(14, 25, 10), "    OK    ");  // the button row, 30 wide, centred
  EXPECT_EQ(bytesAt(14, 45, 10), "  Cancel  ");
  typeText(std::string(70, 'a'));
  EXPECT_EQ(attrAt(10, 76), mainColour(13));
  EXPECT_EQ(attrAt(10, 77), mainColour(11));
  EXPECT_EQ(charAt(10, 79), 0xB3);
  EXPECT_EQ(finish(running, {Enter, Right, Enter}), 0);
  EXPECT_EQ(buffer, std::string(70, 'a'));
}

}  // namespace
}  // namespace talmir::ui
