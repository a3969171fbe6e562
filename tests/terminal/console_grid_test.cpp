// The screen calls on the headless console: what lands in the grid.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "terminal/console.h"

namespace talmir::platform {
namespace {

class ConsoleGrid : public ::testing::Test {
 protected:
  void SetUp() override { start(25, 80); }
  void TearDown() override { restoreScreen(); }

  static void start(uint16_t rows, uint16_t cols, bool acceptMode = true) {
    ConsoleOptions options;
    options.backend = ConsoleBackend::Headless;
    options.rows = rows;
    options.cols = cols;
    options.acceptScreenMode = acceptMode;
    std::string error;
    ASSERT_TRUE(initConsole(options, error)) << error;
  }

  // Rows of a small screen filled with distinct letters: row r is "ABCD..." shifted by r.
  static void fillLetters() {
    for (int r = 0; r < screenRows(); ++r) {
      std::string line;
      for (int c = 0; c < screenCols(); ++c) line += static_cast<char>('A' + (r + c) % 26);
      writeCharStrAtt(r, 0, line, static_cast<uint8_t>(r + 1));
    }
  }

  static std::vector<std::string> lines() { return headless::screenLines(); }
};

TEST_F(ConsoleGrid, StartsBlankInLightGreyOnBlackWithTheGivenSize) {
  EXPECT_EQ(screenRows(), 25);
  EXPECT_EQ(screenCols(), 80);
  EXPECT_EQ(headless::cellAt(0, 0), (Cell{' ', 0x07}));
  EXPECT_EQ(headless::cellAt(24, 79), (Cell{' ', 0x07}));
  EXPECT_EQ(headless::screenLine(24), std::string(80, ' '));
}

TEST_F(ConsoleGrid, WritesAreCutAtTheGridEdgesAndNeverWrap) {
  writeCharStrAtt(0, 75, "0123456789", 0x1E);
  EXPECT_EQ(headless::screenText(0, 75, 5), "01234");
  EXPECT_EQ(headless::screenText(1, 0, 5), "     ");
  EXPECT_EQ(headless::cellAt(0, 79), (Cell{'4', 0x1E}));

  writeCharStrAtt(3, -3, "abcdef", 0x70);  // starts left of the screen
  EXPECT_EQ(headless::screenText(3, 0, 4), "def ");

  writeNChar(5, 78, 'x', 1000);
  writeNAttr(5, 78, 0x4F, 1000);
  EXPECT_EQ(headless::cellAt(5, 79), (Cell{'x', 0x4F}));
  EXPECT_EQ(headless::cellAt(6, 0), (Cell{' ', 0x07}));

  // Rows outside the grid and negative counts do nothing.
  writeCharStrAtt(25, 0, "gone", 0x07);
  writeCharStrAtt(-1, 0, "gone", 0x07);
  writeNChar(7, 0, 'y', -5);
  std::vector<Cell> cells(3, Cell{'z', 0x12});
  writeCellStr(99, 0, cells);
  writeCellStr(8, 79, cells);
  EXPECT_EQ(headless::screenText(7, 0, 3), "   ");
  EXPECT_EQ(headless::cellAt(8, 79), (Cell{'z', 0x12}));
}

TEST_F(ConsoleGrid, UnicodeTextTakesColumnsAsATerminalLaysThemOut) {
  struct Case {
    const char* name;
    std::u32string text;
    int col, maxColumns;
    int used;
    const char* shown;  // the row from `col` on, 8 cells
  } cases[] = {
      {"narrow", U"Gr\u00FC\u00DFe", 0, 80, 5, "Grüße   "},
      {"mark joins its base", U"e\u0301\u0323x", 0, 80, 2, "e\u0301\u0323x      "},
      {"mark with no base", U"\u0301x", 0, 80, 2, " \u0301x      "},
      {"wide takes two cells", U"\u65E5a", 0, 80, 3, "\u65E5a     "},
      {"Cyrillic", U"\u0416\u0443\u043A", 0, 80, 3, "\u0416\u0443\u043A     "},
      {"cut at maxColumns", U"abcdef", 0, 3, 3, "abc     "},
      {"wide that does not fit", U"ab\u65E5c", 0, 3, 3, "ab      "},
      {"cut at the grid edge", U"abcdef", 76, 80, 4, "abcd"},
      {"controls and bad bytes", U"a\u001B\uFFFDb", 0, 80, 4, "a??b    "},
      {"nothing to show", U"abc", 0, 0, 0, "        "},
  };
  for (const Case& c : cases) {
    writeCharStrAtt(0, 0, std::string(80, ' '), 0x07);
    EXPECT_EQ(writeTextAtt(0, c.col, c.text, 0x1E, c.maxColumns), c.used) << c.name;
    if (c.shown) EXPECT_EQ(headless::screenText(0, c.col, 8), c.shown) << c.name;
    if (c.used > 0) EXPECT_EQ(headless::cellAt(0, c.col + c.used - 1).attr, 0x1E) << c.name;
    if (c.col + c.used < 80) EXPECT_EQ(headless::cellAt(0, c.col + c.used).attr, 0x07) << c.name;
  }
}

TEST_F(ConsoleGrid, WritingOverHalfAWideCharacterBlanksItsOtherHalf) {
  writeTextAtt(0, 0, U"\u65E5\u672C\u8A9E", 0x07, 80);
  EXPECT_EQ(headless::cellAt(0, 1).ch, WIDE_RIGHT);
  writeCharStrAtt(0, 1, "x", 0x07);  // the right half of the first
  writeNChar(0, 2, 'y', 1);          // the left half of the second
  EXPECT_EQ(headless::screenText(0, 0, 6), " xy \u8A9E");
  // Saved cells written back one cell further on cut the third.
  writeCellStr(0, 5, readCellStr(0, 4, 2));
  EXPECT_EQ(headless::screenText(0, 0, 8), " xy  \u8A9E ");
  // A scroll moves the wide character away from its right half.
  scrollLeft(0, 0, 0, 5, 1, Cell{});
  EXPECT_EQ(headless::screenText(0, 0, 8), "xy      ");
  EXPECT_NE(headless::cellAt(0, 6).ch, WIDE_RIGHT);
}

TEST_F(ConsoleGrid, NCharAndNAttrChangeOnlyTheirHalfOfTheCell) {
  writeCharStrAtt(2, 10, "hello", 0x1F);
  writeNChar(2, 11, '*', 2);
  writeNAttr(2, 12, 0x4E, 3);
  EXPECT_EQ(headless::screenText(2, 10, 5), "h**lo");
  std::vector<Cell> expected = {{'h', 0x1F}, {'*', 0x1F}, {'*', 0x4E}, {'l', 0x4E}, {'o', 0x4E}};
  EXPECT_EQ(readCellStr(2, 10, 5), expected);
}

TEST_F(ConsoleGrid, ReadCellStrGivesExactlyCountCellsAndBlanksOutsideTheGrid) {
  std::vector<Cell> saved = {{U'┌', 0x17}, {U'─', 0x17}, {U'┐', 0x17}};
  writeCellStr(0, 78, saved);  // the third cell falls off the edge
  std::vector<Cell> back = readCellStr(0, 78, 4);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0], saved[0]);
  EXPECT_EQ(back[1], saved[1]);
  EXPECT_EQ(back[2], (Cell{' ', 0x07}));
  EXPECT_EQ(back[3], (Cell{' ', 0x07}));
  EXPECT_EQ(readCellStr(30, 0, 2).size(), 2u);
  EXPECT_TRUE(readCellStr(0, 0, -1).empty());
  EXPECT_EQ(headless::screenLine(0).substr(78 * 1), "┌─");  // code page 437 shown as Unicode
}

TEST_F(ConsoleGrid, SavedCellsWrittenBackRestoreTheScreenExactly) {
  fillLetters();
  std::vector<std::vector<Cell>> saved;
  for (int r = 5; r <= 9; ++r) saved.push_back(readCellStr(r, 20, 30));
  std::vector<std::string> before = lines();
  for (int r = 5; r <= 9; ++r) writeCharStrAtt(r, 20, std::string(30, '#'), 0x4E);
  for (int r = 5; r <= 9; ++r) writeCellStr(r, 20, saved[r - 5]);
  EXPECT_EQ(lines(), before);
  EXPECT_EQ(headless::cellAt(7, 25).attr, 8);
}

struct ScrollCase {
  const char* name;
  void (*scroll)(int, int, int, int, int, Cell);
  int lines;
  std::vector<std::string> expected;  // rows 0-4 of a 5x6 screen
};

// Printed by its name: the default would print the case's bytes, pointers
// included, into the test's listed name, which then changed from build to build.
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class ConsoleScroll : public ConsoleGrid, public ::testing::WithParamInterface<ScrollCase> {};

// The 5x6 screen holds rows "ABCDEF", "BCDEFG", ...; the rectangle is rows
// 1-3, columns 1-4; freed cells become '.'.
TEST_P(ConsoleScroll, MovesTheRectangleAndFillsTheFreedCells) {
  start(5, 6);
  fillLetters();
  const ScrollCase& c = GetParam();
  c.scroll(1, 1, 3, 4, c.lines, Cell{'.', 0x30});
  EXPECT_EQ(lines(), c.expected) << c.name;
  EXPECT_EQ(headless::cellAt(0, 0).attr, 1);  // outside untouched
}

INSTANTIATE_TEST_SUITE_P(
    FourDirections, ConsoleScroll,
    ::testing::Values(
        ScrollCase{"up1", scrollUp, 1, {"ABCDEF", "BDEFGG", "CEFGHH", "D....I", "EFGHIJ"}},
        ScrollCase{"down1", scrollDown, 1, {"ABCDEF", "B....G", "CCDEFH", "DDEFGI", "EFGHIJ"}},
        ScrollCase{"left1", scrollLeft, 1, {"ABCDEF", "BDEF.G", "CEFG.H", "DFGH.I", "EFGHIJ"}},
        ScrollCase{"right2", scrollRight, 2, {"ABCDEF", "B..CDG", "C..DEH", "D..EFI", "EFGHIJ"}},
        ScrollCase{"upAll", scrollUp, 3, {"ABCDEF", "B....G", "C....H", "D....I", "EFGHIJ"}},
        ScrollCase{"leftMore", scrollLeft, 40, {"ABCDEF", "B....G", "C....H", "D....I", "EFGHIJ"}},
        ScrollCase{"none", scrollDown, 0, {"ABCDEF", "BCDEFG", "CDEFGH", "DEFGHI", "EFGHIJ"}},
        ScrollCase{"negative", scrollUp, -2, {"ABCDEF", "BCDEFG", "CDEFGH", "DEFGHI", "EFGHIJ"}}),
    [](const ::testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

TEST_F(ConsoleGrid, ScrollRectanglesReachingOffTheScreenAreCut) {
  start(4, 4);
  fillLetters();
  scrollUp(-5, 2, 10, 99, 1, Cell{'.', 0x07});
  EXPECT_EQ(lines(), (std::vector<std::string>{"ABDE", "BCEF", "CDFG", "DE.."}));
  scrollLeft(3, 3, 1, 1, 1, Cell{'!', 0x07});  // corners swapped: empty rectangle
  EXPECT_EQ(headless::screenLine(3), "DE..");
}

TEST_F(ConsoleGrid, CursorPositionAndVisibilityAreKept) {
  setCursorPos(24, 79);
  setCursorVisible(false);
  EXPECT_EQ(cursorPos(), (ScreenPos{24, 79}));
  EXPECT_FALSE(cursorVisible());
  setCursorVisible(true);
  EXPECT_TRUE(cursorVisible());
}

TEST_F(ConsoleGrid, ConcurrentWritersNeverMixTheirCellsWithinOneCall) {
  // Two writers put whole rows of their own letter and attribute on the same
  // rows; every row read back must be one writer's row, whole.
  constexpr int ROUNDS = 2000;
  auto writer = [](char letter, uint8_t attr) {
    std::string row(80, letter);
    for (int i = 0; i < ROUNDS; ++i) writeCharStrAtt(i % 25, 0, row, attr);
  };
  bool torn = false;
  std::thread a(writer, 'a', 0x1A);
  std::thread b(writer, 'b', 0x2B);
  for (int i = 0; i < ROUNDS && !torn; ++i) {
    std::vector<Cell> row = readCellStr(i % 25, 0, 80);
    for (const Cell& cell : row) torn = torn || cell.ch != row[0].ch || cell.attr != row[0].attr;
  }
  a.join();
  b.join();
  EXPECT_FALSE(torn);
  for (int r = 0; r < 25; ++r) {
    std::vector<Cell> row = readCellStr(r, 0, 80);
    EXPECT_TRUE(row[0] == (Cell{'a', 0x1A}) || row[0] == (Cell{'b', 0x2B})) << r;
    for (const Cell& cell : row) EXPECT_EQ(cell, row[0]) << "row " << r;
  }
}

TEST_F(ConsoleGrid, ScreenModeChangesTheGridOnlyWhenGranted) {
  writeCharStrAtt(0, 0, "keep", 0x1E);
  EXPECT_TRUE(setScreenMode(30, 0));
  EXPECT_EQ(screenRows(), 30);
  EXPECT_EQ(screenCols(), 80);
  EXPECT_EQ(headless::screenText(0, 0, 4), "keep");
  EXPECT_EQ(headless::cellAt(29, 79), (Cell{' ', 0x07}));

  start(25, 80, false);
  EXPECT_FALSE(setScreenMode(50, 132));
  EXPECT_EQ(screenRows(), 25);
  EXPECT_EQ(screenCols(), 80);
}

TEST_F(ConsoleGrid, AfterRestoreEveryCallDoesNothing) {
  writeCharStrAtt(0, 0, "before", 0x07);
  restoreScreen();
  EXPECT_FALSE(consoleAvailable());
  writeCharStrAtt(0, 0, "after!", 0x07);
  EXPECT_EQ(headless::screenText(0, 0, 6), "before");
  EXPECT_FALSE(setScreenMode(30, 90));
  EXPECT_EQ(readKey(), charKey(' '));  // never blocks once the console is gone
  restoreScreen();                     // a second restore is harmless
}

}  // namespace
}  // namespace talmir::platform
