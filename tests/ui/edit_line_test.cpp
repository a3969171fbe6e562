#include "ui/edit_line.h"

#include <string>
#include <vector>

#include "headless_ui.h"
#include "ui/list_selector.h"
#include "ui/pick_address.h"

namespace talmir::ui {
namespace {

using namespace talmir::testing;
using namespace talmir::testing::keys;
using platform::Key;

constexpr int COL = 10;
constexpr int ROW = 5;
constexpr uint8_t ATTR = 0x4F;

class EditLineTest : public HeadlessUi {};

// Runs a field with keys typed ahead, which must end it; drops the keys left.
int runField(std::string& buffer, int maxLen, int width, uint32_t flags, std::vector<Key> typed) {
  platform::headless::injectKeys(typed);
  int end = editLine(COL, ROW, buffer, maxLen, width, ATTR, flags);
  platform::flushKeys();
  return end;
}

std::vector<Key> text(const std::string& s) {
  std::vector<Key> out;
  for (char c : s) out.push_back(platform::cp437Key(static_cast<uint8_t>(c)));
  return out;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(EditLineTest, KeysThatEndTheInput) {
  struct Case {
    uint32_t flags;
    Key key;
    int end;
  };
  const Case cases[] = {
      {0, Enter, END_ENTER},
      {0, Esc, END_CANCEL},
      {0, CtrlY, END_CTRL_Y},
      {0, PgUp, END_PGUP},
      {0, PgDn, END_PGDN},
      {FIELD_UP_DOWN, Up, END_UP},
      {FIELD_UP_DOWN, Down, END_DOWN},
      {FIELD_FKEYS, F1, END_F1},
      {FIELD_FKEYS, F2, END_F2},
      // Without their flags these keys are ignored and Enter ends the input.
      {0, Up, END_ENTER},
      {0, Down, END_ENTER},
      {0, F1, END_ENTER},
      {0, F2, END_ENTER},
      {0, extendedKey(platform::SCAN_HOME), END_ENTER},
  };
  for (const Case& c : cases) {
    std::string buffer;
    EXPECT_EQ(runField(buffer, 20, 20, c.flags, {c.key, Enter}), c.end)
        << "flags " << c.flags << " scan " << int(c.key.scan) << " ch " << int(c.key.ch);
  }
}

TEST_F(EditLineTest, EditingKeysChangeTheBuffer) {
  struct Case {
    const char* name;
    std::string start;
    uint32_t flags;
    int maxLen;
    std::vector<Key> keys;
    std::string result;
  };
  const Case cases[] = {
      {"typing", "", 0, 20, text("2:240/1"), "2:240/1"},
      {"without FIELD_SHOW the field starts empty", "old", 0, 20, text("new"), "new"},
      {"with FIELD_SHOW the text is kept, cursor at its start", "old", FIELD_SHOW, 20, text("x"), "xold"},
      {"insert in the middle", "ac", FIELD_SHOW, 20, std::vector<Key>{Right} + text("b"), "abc"},
      {"Delete removes under the cursor", "abc", FIELD_SHOW, 20, {Right, Delete}, "ac"},
      {"Delete at the end does nothing", "ab", FIELD_SHOW, 20, {Right, Right, Delete}, "ab"},
      {"Backspace removes before the cursor", "abc", FIELD_SHOW, 20, {Right, Right, Backspace}, "ac"},
      {"Backspace at the start does nothing", "abc", FIELD_SHOW, 20, {Backspace}, "abc"},
      {"Right stops at the end", "ab", FIELD_SHOW, 20, std::vector<Key>{Right, Right, Right} + text("c"),
       "abc"},
      {"nothing beyond maxLen", "", 0, 5, text("1234567"), "12345"},
      {"a longer buffer is cut to maxLen", "abcdefgh", FIELD_SHOW, 4, {}, "abcd"},
      {"umlauts of code page 437 are accepted", "", 0, 20, text("\x8E\x99\x9A\x84\x94\x81"),
       "\x8E\x99\x9A\x84\x94\x81"},
      {"other high characters are not", "", 0, 20,
       text("a\xE1"
            "b\x82"
            "c\x7F"),
       "abc"},
      {"control characters are not", "", 0, 20, text("a\x01\x09z"), "az"},
      {"punctuation and blanks are", "", 0, 20, text("a b,c;d@e~"), "a b,c;d@e~"},
      {"read-only ignores characters, Delete and Backspace", "abc", FIELD_SHOW | FIELD_READ_ONLY, 20,
       std::vector<Key>{Right} + text("x") + std::vector<Key>{Delete, Backspace}, "abc"},
  };
  for (const Case& c : cases) {
    std::string buffer = c.start;
    EXPECT_EQ(runField(buffer, c.maxLen, 10, c.flags, c.keys + std::vector<Key>{Enter}), END_ENTER) << c.name;
    EXPECT_EQ(buffer, c.result) << c.name;
  }
}

TEST_F(EditLineTest, LongTextScrollsSidewaysInsideTheField) {
  std::string buffer;
  auto running = startUi([&] { return editLine(COL, ROW, buffer, 30, 10, ATTR, 0); });
  typeText("ABCDEFGHIJKLMNO");
  // The last nine characters, the cursor on the field's last column.
  EXPECT_EQ(bytesAt(ROW, COL, 10), "GHIJKLMNO ");
  EXPECT_EQ(platform::cursorPos(), (platform::ScreenPos{ROW, COL + 9}));
  EXPECT_EQ(bytesAt(ROW, COL + 10, 1), " ");  // nothing beyond the field
  for (int i = 0; i < 15; ++i) press({Left});
  EXPECT_EQ(bytesAt(ROW, COL, 10), "ABCDEFGHIJ");
  EXPECT_EQ(platform::cursorPos(), (platform::ScreenPos{ROW, COL}));
  for (int i = 0; i < 12; ++i) press({Right});
  EXPECT_EQ(bytesAt(ROW, COL, 10), "DEFGHIJKLM");
  EXPECT_EQ(platform::cursorPos(), (platform::ScreenPos{ROW, COL + 9}));
  for (int i = 0; i < 3; ++i) press({Backspace});  // the view stays, the cursor moves
  EXPECT_EQ(bytesAt(ROW, COL, 10), "DEFGHIMNO ");
  EXPECT_EQ(platform::cursorPos(), (platform::ScreenPos{ROW, COL + 6}));
  EXPECT_EQ(finish(running, {Enter}), END_ENTER);
  EXPECT_EQ(buffer, "ABCDEFGHIMNO");
  EXPECT_FALSE(platform::cursorVisible());
}

TEST_F(EditLineTest, ShowsItsTextInTheFieldAttribute) {
  std::string buffer = "0123456789ABC";
  platform::headless::injectKey(Enter);
  editLine(COL, ROW, buffer, 30, 8, ATTR, FIELD_SHOW);
  EXPECT_EQ(bytesAt(ROW, COL - 1, 10), " 01234567 ");
  EXPECT_EQ(attrAt(ROW, COL), ATTR);
  EXPECT_EQ(attrAt(ROW, COL + 7), ATTR);
  EXPECT_EQ(attrAt(ROW, COL + 8), 0x07);
}

TEST_F(EditLineTest, ReadOnlyTextScrollsButStays) {
  std::string buffer = "0123456789ABCDEF";
  auto running =
      startUi([&] { return editLine(COL, ROW, buffer, 30, 6, ATTR, FIELD_SHOW | FIELD_READ_ONLY); });
  for (int i = 0; i < 9; ++i) press({Right});
  EXPECT_EQ(bytesAt(ROW, COL, 6), "456789");
  press({Delete, Backspace, charKey('x')});
  EXPECT_EQ(bytesAt(ROW, COL, 6), "456789");
  EXPECT_EQ(finish(running, {Enter}), END_ENTER);
  EXPECT_EQ(buffer, "0123456789ABCDEF");
}

TEST_F(EditLineTest, PasswordEchoesAsterisksAndKeepsTheRealText) {
  std::string buffer;
  auto running = startUi([&] { return editLine(COL, ROW, buffer, 20, 10, ATTR, FIELD_PASSWORD); });
  typeText("abc");
  EXPECT_EQ(bytesAt(ROW, COL, 4), "*** ");
  press({Left, Delete});
  EXPECT_EQ(bytesAt(ROW, COL, 4), "**  ");
  EXPECT_EQ(finish(running, {Enter}), END_ENTER);
  EXPECT_EQ(buffer, "ab");
}

TEST_F(EditLineTest, PasswordShownFromTheBufferIsMaskedAndKept) {
  std::string buffer = "secret";
  auto running =
      startUi([&] { return editLine(COL, ROW, buffer, 20, 10, ATTR, FIELD_PASSWORD | FIELD_SHOW); });
  EXPECT_EQ(bytesAt(ROW, COL, 7), "****** ");
  EXPECT_EQ(finish(running, {Right, charKey('!'), Enter}), END_ENTER);
  EXPECT_EQ(buffer, "s!ecret");
}

TEST_F(EditLineTest, CursorShownWhileEditingUnlessAsked) {
  for (uint32_t flags : {0u, FIELD_NO_CURSOR}) {
    std::string buffer;
    auto running = startUi([&] { return editLine(COL, ROW, buffer, 20, 10, ATTR, flags); });
    EXPECT_EQ(platform::cursorVisible(), flags == 0);
    finish(running, {Enter});
    EXPECT_FALSE(platform::cursorVisible());
  }
}

TEST_F(EditLineTest, IdleTimeOutCancels) {
  useRacingIdleClock();
  std::string buffer;
  EXPECT_EQ(editLine(COL, ROW, buffer, 20, 10, ATTR, 0), END_CANCEL);
}

TEST_F(EditLineTest, InWindowIsPlacedFromTheWindowCorner) {
  Window w;
  w.left = 20;
  w.top = 3;
  std::string buffer = "abc";
  platform::headless::injectKey(Enter);
  editLineInWindow(w, 14, 2, buffer, 30, 5, ATTR, FIELD_SHOW);
  EXPECT_EQ(bytesAt(5, 34, 5), "abc  ");
  EXPECT_EQ(attrAt(5, 34), ATTR);
}

class PickAddressTest : public EditLineTest {
 protected:
  void TearDown() override {
    ui::fastSelectRows.clear();
    EditLineTest::TearDown();
  }
};

TEST_F(PickAddressTest, F10OffersTheFastSelectAddresses) {
  ui::fastSelectRows = {"2:240/5853          ", "1:2/3.4             "};
  std::string buffer = "typed";
  auto running =
      startUi([&] { return editLine(COL, ROW, buffer, 30, 12, ATTR, FIELD_SHOW | FIELD_PICK_ADDRESS); });
  press({F10});
  std::string screen;
  for (const auto& line : platform::headless::screenLines()) screen += line + "\n";
  EXPECT_NE(screen.find("Addresses:"), std::string::npos) << screen;
  EXPECT_NE(screen.find("1:2/3.4"), std::string::npos) << screen;
  press({Down, Enter});
  EXPECT_EQ(selectorShared.lastChoice, 1);
  EXPECT_EQ(bytesAt(ROW, COL, 12), "1:2/3.4     ");
  EXPECT_EQ(platform::cursorPos(), (platform::ScreenPos{ROW, COL + 8}));
  EXPECT_TRUE(platform::cursorVisible());
  EXPECT_EQ(finish(running, {charKey('x'), Enter}), END_ENTER);
  EXPECT_EQ(buffer, "1:2/3.4 x");
}

TEST_F(PickAddressTest, NothingToPickLeavesTheField) {
  struct Case {
    std::vector<std::string> rows;
    uint32_t flags;
  };
  const Case cases[] = {
      {{}, FIELD_PICK_ADDRESS},       // no FastSelect addresses
      {{"2:240/5853          "}, 0},  // field without the pick list
  };
  for (const Case& c : cases) {
    ui::fastSelectRows = c.rows;
    std::string buffer = "abc";
    EXPECT_EQ(runField(buffer, 30, 12, FIELD_SHOW | c.flags, {F10, Enter}), END_ENTER);
    EXPECT_EQ(buffer, "abc");
  }
}

TEST_F(PickAddressTest, EscapeInThePickListKeepsTheText) {
  ui::fastSelectRows = {"2:240/5853          "};
  std::string buffer = "abc";
  EXPECT_EQ(runField(buffer, 30, 12, FIELD_SHOW | FIELD_PICK_ADDRESS, {F10, Esc, Enter}), END_ENTER);
  EXPECT_EQ(buffer, "abc");
}

}  // namespace
}  // namespace talmir::ui
