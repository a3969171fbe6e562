// Message texts cut into lines, control lines told apart, and lines wrapped
// into rows of the viewer's width in columns.
#include "packets/message_wrap.h"

#include <gtest/gtest.h>

using namespace talmir::packets;
using Rows = std::vector<std::u32string>;

struct WrapCase {
  const char* name;
  std::u32string text;
  int width;
  Rows rows;
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.name; }

class MessageWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(MessageWrap, GivesTheRows) {
  const WrapCase& c = GetParam();
  EXPECT_EQ(wrapMessageText(c.text, c.width), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageWrap,
    ::testing::Values(WrapCase{"CarriageReturnsEndRows", U"one\rtwo\r\nthree\r", 20, {U"one", U"two", U"three"}},
                      WrapCase{"LoneLineFeedEndsARow", U"unix\nstyle", 20, {U"unix", U"style"}},
                      WrapCase{"EmptyLinesStay", U"a\r\rb", 20, {U"a", U"", U"b"}},
                      WrapCase{"LastLineWithoutCarriageReturnIsShown", U"tail", 20, {U"tail"}},
                      WrapCase{"ZeroByteEndsTheText", std::u32string(U"shown\0hidden", 12), 20, {U"shown"}},
                      WrapCase{"BlankAtTheFullRowIsDropped", U"abcde fgh", 5, {U"abcde", U"fgh"}},
                      WrapCase{"RowEndsBeforeItsLastBlank", U"ab cdefg", 5, {U"ab", U"cdefg"}},
                      WrapCase{"LongWordIsSplitWithoutLoss", U"abcdefghijkl", 5, {U"abcde", U"fghij", U"kl"}},
                      WrapCase{"FullRowThenCarriageReturn", U"abcde\rf", 5, {U"abcde", U"f"}},
                      WrapCase{"NoTextNoRows", U"", 5, {}},
                      // Columns, not bytes or characters.
                      WrapCase{"CyrillicLettersTakeOneColumnEach", U"Тема письма", 5, {U"Тема", U"письм", U"а"}},
                      WrapCase{"WideCharactersTakeTwoColumns", U"日本語テキスト", 5, {U"日本", U"語テ", U"キス", U"ト"}},
                      WrapCase{"WideCharacterThatDoesNotFitStartsTheNextRow", U"abcd日", 5, {U"abcd", U"日"}},
                      WrapCase{"CombiningMarkStaysWithItsBase", U"abcde\u0301f", 5, {U"abcde\u0301", U"f"}},
                      // What a cell cannot show stays a character of its own.
                      WrapCase{"BadBytesAndControlsShowAsQuestionMarks", U"a\uFFFDb\x07" U"c\x85", 20, {U"a?b?c?"}},
                      WrapCase{"KludgeMarkShowsAsAt", U"\x01MSGID: 1", 20, {U"@MSGID: 1"}},
                      WrapCase{"TabRunsToTheNextStop", U"a\tb\t", 20, {U"a       b       "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageWrapLarge, TextOfMoreThanSixtyFourKilobytesIsWrappedWhole) {
  std::u32string text;
  for (int i = 0; i < 5000; ++i) {
    std::string line = "line number " + std::to_string(i) + " of the long text\r";
    text.append(line.begin(), line.end());
  }
  ASSERT_GT(text.size(), 65536u);
  Rows rows = wrapMessageText(text, 78);
  ASSERT_EQ(rows.size(), 5000u);
  EXPECT_EQ(rows.back(), U"line number 4999 of the long text");
}

TEST(MessageLines, TellControlLinesFromText) {
  std::vector<MessageLine> lines = messageLines(
      U"AREA:RU.FIDO\r\x01MSGID: 2:5020/1 1\rHello\rAREA: in the text\r--- \r"
      U"SEEN-BY: 5020/1\r\x01PATH: 5020/1\rPATH: 5020/1\r");
  std::vector<bool> control;
  for (const MessageLine& line : lines) control.push_back(line.control);
  EXPECT_EQ(control, (std::vector<bool>{true, true, false, false, false, true, true, true}));
  EXPECT_EQ(lines[2].text, U"Hello");
}
