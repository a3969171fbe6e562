#include "ui/text_editor.h"

#include <string>
#include <vector>

#include "config/settings.h"
#include "headless_ui.h"
#include "support/test_support.h"
#include "ui/edit_line.h"

namespace talmir::ui {
namespace {

using namespace talmir::testing;
using namespace talmir::testing::keys;

constexpr uint8_t FILL = 0x47;
constexpr uint8_t EDIT = 0x4F;

// A window with 5 inside rows (4..8) and 30 inside columns (11..40).
class TextEditorTest : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    window.left = 10;
    window.right = 41;
    window.top = 3;
    window.bottom = 9;
    window.fillAttr = FILL;
    window.frameAttr = 0x4E;
    openWindow(window);
  }
  void TearDown() override {
    closeWindow(window);
    HeadlessUi::TearDown();
  }
  auto start(TextBlock& block) {
    return startUi([this, &block] { return editText(window, block, EDIT, 0); });
  }
  std::string row(int r, int count = 30) { return bytesAt(4 + r, 11, count); }
  uint8_t rowAttr(int r) { return attrAt(4 + r, 11); }
  bool screenShows(const std::string& text) {
    for (const auto& line : platform::headless::screenLines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  Window window;
};

TextBlock lines(std::vector<std::string> texts) {
  TextBlock block;
  block.lines = std::move(texts);
  return block;
}

TEST_F(TextEditorTest, TypingChangesTheLinesAndF2KeepsThem) {
  TextBlock block = lines({"alpha", "beta"});
  auto running = start(block);
  press({charKey('1'), Down, Right, charKey('2')});
  EXPECT_EQ(block.lines[0], "1alpha");  // in the block at once
  EXPECT_EQ(row(0, 6), "1alpha");
  EXPECT_EQ(rowAttr(0), FILL);
  EXPECT_EQ(finish(running, {F2}), 2u);
  EXPECT_EQ(block.lines, (std::vector<std::string>{"1alpha", "b2eta"}));
}

TEST_F(TextEditorTest, EnterInsertsAnEmptyLineAfterTheCurrentOne) {
  TextBlock block = lines({"a", "b", "c"});
  auto running = start(block);
  press({Enter});
  EXPECT_EQ(row(0, 1), "a");
  EXPECT_EQ(row(1, 1), " ");
  EXPECT_EQ(rowAttr(1), EDIT);
  EXPECT_EQ(row(2, 1), "b");
  EXPECT_EQ(row(3, 1), "c");
  press({charKey('n')});
  EXPECT_EQ(finish(running, {F2}), 4u);
  EXPECT_EQ(block.lines, (std::vector<std::string>{"a", "n", "b", "c"}));
}

TEST_F(TextEditorTest, EnterOnTheLastRowOfAFullWindowScrolls) {
  TextBlock block = lines({"l0", "l1", "l2", "l3", "l4"});
  auto running = start(block);
  press({Down, Down, Down, Down, Enter});
  EXPECT_EQ(row(0, 2), "l1");
  EXPECT_EQ(row(3, 2), "l4");
  EXPECT_EQ(rowAttr(3), FILL);
  EXPECT_EQ(row(4), std::string(30, ' '));
  EXPECT_EQ(rowAttr(4), EDIT);
  typeText("new");
  EXPECT_EQ(finish(running, {F2}), 6u);
  EXPECT_EQ(block.lines.back(), "new");
}

TEST_F(TextEditorTest, EnterIsRefusedWhenTheBlockIsFull) {
  TextBlock block = lines({"a", "b", "c"});
  block.maxLines = 3;
  auto running = start(block);
  press({Enter});
  EXPECT_EQ(rowAttr(0), EDIT);
  EXPECT_EQ(row(1, 1), "b");
  EXPECT_EQ(finish(running, {F2}), 3u);
  EXPECT_EQ(block.lines, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TextEditorTest, DeletingTheOnlyLineLeavesAnEmptyWindow) {
  for (platform::Key key : {F1, CtrlY}) {
    TextBlock block = lines({"only"});
    auto running = start(block);
    press({key});
    for (int r = 0; r < 5; ++r) EXPECT_EQ(row(r), std::string(30, ' ')) << r;
    press({key});  // nothing left to delete
    EXPECT_EQ(finish(running, {F2}), 0u);
    EXPECT_TRUE(block.lines.empty());
  }
}

TEST_F(TextEditorTest, DeletingMovesTheLinesBelowUp) {
  TextBlock block = lines({"a", "b", "c"});
  auto running = start(block);
  press({Down, F1});
  EXPECT_EQ(row(1, 1), "c");
  EXPECT_EQ(rowAttr(1), EDIT);
  EXPECT_EQ(row(2, 1), " ");
  press({F1});  // the last line: its predecessor becomes current
  EXPECT_EQ(row(0, 1), "a");
  EXPECT_EQ(rowAttr(0), EDIT);
  EXPECT_EQ(row(1, 1), " ");
  press({charKey('x')});
  EXPECT_EQ(finish(running, {F2}), 1u);
  EXPECT_EQ(block.lines, (std::vector<std::string>{"xa"}));
}

TEST_F(TextEditorTest, EmptyBlockTakesTypedLines) {
  TextBlock block;
  auto running = start(block);
  typeText("hi");
  press({Enter});
  typeText("yo");
  EXPECT_EQ(finish(running, {F2}), 2u);
  EXPECT_EQ(block.lines, (std::vector<std::string>{"hi", "yo"}));
}

TEST_F(TextEditorTest, EscapeAsksBeforeDroppingTheChanges) {
  TextBlock block = lines({"a", "b"});
  auto running = start(block);
  press({Down, charKey('1'), Esc});
  EXPECT_TRUE(screenShows("Changes not saved, leave anyway ?"));
  EXPECT_TRUE(screenShows("WARNING"));
  press({Esc});  // Cancel: back to the same line
  EXPECT_FALSE(screenShows("Changes not saved"));
  EXPECT_EQ(rowAttr(1), EDIT);
  press({charKey('2'), Esc});
  EXPECT_EQ(finish(running, {Enter}), 2u + TEXT_DISCARDED);
  EXPECT_EQ(block.lines[1], "21b");  // the caller is told not to save
}

// A change of the terminal's size ends the line being edited as Escape
// does: the editor asks before it drops the changes, and the question, opened
// after the change, waits for its answer.
TEST_F(TextEditorTest, ResizeAsksBeforeDroppingTheChanges) {
  TextBlock block = lines({"a", "b"});
  auto running = start(block);
  press({charKey('1')});
  platform::headless::resizeScreen(30, 100);
  EXPECT_TRUE(talmir::testing::waitUntil([&] { return screenShows("Changes not saved, leave anyway ?"); }));
  EXPECT_EQ(running.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  press({Esc});  // Cancel: back to the text
  EXPECT_EQ(finish(running, {F2}), 2u);
  EXPECT_EQ(block.lines[0], "1a");
}

TEST_F(TextEditorTest, LinesKeepToTheBlocksLineLength) {
  TextBlock block = textBlockFor(15);  // 10 characters a line
  block.lines = {"123456789"};
  auto running = start(block);
  typeText("abc");
  EXPECT_EQ(finish(running, {F2}), 1u);
  EXPECT_EQ(block.lines[0], "a123456789");
}

// A viewer waits for its reader unless idleclose is set; then it ends at the
// time-out as at Escape.
TEST_F(TextEditorTest, IdleCloseOfAViewerIsASetting) {
  useRacingIdleClock();
  TextBlock block = lines({"a"});
  auto running = startUi([&] { return editText(window, block, EDIT, FIELD_READ_ONLY); });
  EXPECT_EQ(running.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  EXPECT_EQ(finish(running, {Esc}), 1u);
  config::settings.viewerIdleCloseMs = 20000;
  EXPECT_EQ(editText(window, block, EDIT, FIELD_READ_ONLY), 1u);
  config::settings.viewerIdleCloseMs = 0;
}

}  // namespace
}  // namespace talmir::ui
