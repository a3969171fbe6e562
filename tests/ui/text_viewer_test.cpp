#include "ui/text_viewer.h"

#include <cstdio>
#include <string>
#include <vector>

#include "headless_ui.h"
#include "ui/edit_line.h"
#include "ui/text_editor.h"

namespace talmir::ui {
namespace {

using namespace talmir::testing;
using namespace talmir::testing::keys;

constexpr uint8_t FILL = 0x17;
constexpr uint8_t EDIT = 0x71;

class TextViewerTest : public HeadlessUi {
 protected:
  void TearDown() override {
    closeWindow(window);
    HeadlessUi::TearDown();
  }
  // Inside columns 6..44 (39 wide), inside rows top + 1 .. bottom - 1.
  void open(int top, int bottom) {
    window.left = 5;
    window.right = 45;
    window.top = static_cast<uint16_t>(top);
    window.bottom = static_cast<uint16_t>(bottom);
    window.fillAttr = FILL;
    window.frameAttr = 0x1F;
    openWindow(window);
  }
  std::string row(int r, int count = 39) { return bytesAt(window.top + 1 + r, 6, count); }
  uint8_t rowAttr(int r) { return attrAt(window.top + 1 + r, 6); }
  Window window;
};

TextBlock numbered(int count) {
  TextBlock block;
  char text[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(text, sizeof text, "line %03d", i);
    block.lines.push_back(text);
  }
  return block;
}

TEST_F(TextViewerTest, PageDrawsLinesCutToTheWidthAndBlanksTheRest) {
  open(3, 14);
  for (int r = 4; r <= 13; ++r) platform::writeCharStrAtt(r, 6, std::string(39, 'x'), 0x4E);
  std::vector<std::string> lines = {"one", std::string(50, 'w'), "three", "four"};
  drawTextPage(window, 9, lines, 1);
  EXPECT_EQ(row(0), std::string(39, 'w'));
  EXPECT_EQ(charAt(4, 45), 0xB3);  // the frame is left alone
  EXPECT_EQ(row(1), "three" + std::string(34, ' '));
  EXPECT_EQ(row(2), "four" + std::string(35, ' '));
  for (int r = 3; r <= 9; ++r) EXPECT_EQ(row(r), std::string(39, ' ')) << r;
  EXPECT_EQ(rowAttr(5), FILL);
}

TEST_F(TextViewerTest, ViewerWalksTheLinesWithinTheText) {
  open(3, 14);  // 10 inside rows
  TextBlock block = numbered(3);
  auto running = startUi([&] { return editText(window, block, EDIT, FIELD_READ_ONLY); });
  EXPECT_EQ(row(0, 8), "line 000");
  EXPECT_EQ(rowAttr(0), EDIT);
  EXPECT_EQ(row(2, 8), "line 002");
  for (int r = 3; r <= 9; ++r) EXPECT_EQ(row(r), std::string(39, ' ')) << r;
  press({Down, Down});
  EXPECT_EQ(rowAttr(0), FILL);
  EXPECT_EQ(rowAttr(2), EDIT);
  press({Down, PgDn});  // nothing beyond the last line
  EXPECT_EQ(rowAttr(2), EDIT);
  EXPECT_EQ(row(0, 8), "line 000");
  press({Up, Up, Up, PgUp});  // nor before the first
  EXPECT_EQ(rowAttr(0), EDIT);
  EXPECT_EQ(finish(running, {Esc}), 3u);
  EXPECT_EQ(rowAttr(0), FILL);
}

TEST_F(TextViewerTest, ViewerChangesNothing) {
  open(3, 14);
  TextBlock block = numbered(3);
  auto running = startUi([&] { return editText(window, block, EDIT, FIELD_READ_ONLY); });
  auto before = platform::headless::screenLines();
  press({charKey('x'), Delete, Backspace, Enter, F1, CtrlY, Right, Delete});
  EXPECT_EQ(platform::headless::screenLines(), before);
  EXPECT_EQ(finish(running, {F2}), 3u);
  EXPECT_EQ(block.lines, numbered(3).lines);
}

TEST_F(TextViewerTest, PagingByTheInsideHeight) {
  open(2, 23);  // 20 inside rows
  TextBlock block = numbered(100);
  auto running = startUi([&] { return editText(window, block, EDIT, FIELD_READ_ONLY); });
  struct Step {
    platform::Key key;
    int current;
    int atRow;
    const char* top;  // the first row's line
  };
  const Step steps[] = {
      {PgDn, 20, 0, "line 020"}, {PgDn, 40, 0, "line 040"},
      {PgUp, 22, 0, "line 022"},                            // back by two lines fewer than a page
      {Up, 21, 0, "line 021"},                              // at the top row the inside scrolls down
      {Down, 22, 1, "line 021"}, {PgUp, 4, 1, "line 003"},  // the bar stays on its row
      {PgUp, 0, 0, "line 000"},                             // within the first page: to the top
      {PgDn, 20, 0, "line 020"},
  };
  for (const Step& s : steps) {
    press({s.key});
    char current[16];
    std::snprintf(current, sizeof current, "line %03d", s.current);
    EXPECT_EQ(row(s.atRow, 8), current) << current;
    EXPECT_EQ(rowAttr(s.atRow), EDIT) << current;
    EXPECT_EQ(row(0, 8), s.top) << current;
  }
  for (int i = 0; i < 19; ++i) press({Down});
  EXPECT_EQ(row(19, 8), "line 039");
  press({Down});  // at the bottom row the inside scrolls up
  EXPECT_EQ(row(19, 8), "line 040");
  EXPECT_EQ(rowAttr(19), EDIT);
  EXPECT_EQ(row(18, 8), "line 039");
  EXPECT_EQ(rowAttr(18), FILL);
  EXPECT_EQ(row(0, 8), "line 021");
  EXPECT_EQ(finish(running, {Esc}), 100u);
}

TEST_F(TextViewerTest, BlockRoomFollowsTheSlotSize) {
  TextBlock usual;
  EXPECT_EQ(usual.maxLines, 253u);
  EXPECT_EQ(usual.maxLineLen, 251u);
  TextBlock packet = textBlockFor(89);  // an 80-column packet view: width + 10
  EXPECT_EQ(packet.maxLines, 65000u / 89);
  EXPECT_EQ(packet.maxLineLen, 84u);
}

}  // namespace
}  // namespace talmir::ui
