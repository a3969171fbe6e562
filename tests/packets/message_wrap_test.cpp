// Wrapping message texts into rows of the viewer's width.
#include "packets/message_wrap.h"

#include <gtest/gtest.h>

using talmir::packets::wrapMessageText;
using Rows = std::vector<std::string>;

struct WrapCase {
  const char* name;
  std::string text;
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
    ::testing::Values(WrapCase{"CarriageReturnsEndRows", "one\rtwo\r\nthree\r", 20, {"one", "two", "three"}},
                      WrapCase{"LoneLineFeedEndsARow", "unix\nstyle", 20, {"unix", "style"}},
                      WrapCase{"EmptyLinesStay", "a\r\rb", 20, {"a", "", "b"}},
                      WrapCase{"LastLineWithoutCarriageReturnIsShown", "tail", 20, {"tail"}},
                      WrapCase{"ZeroByteEndsTheText", std::string("shown\0hidden", 12), 20, {"shown"}},
                      WrapCase{"BlankAtTheFullRowIsDropped", "abcde fgh", 5, {"abcde", "fgh"}},
                      WrapCase{"RowEndsBeforeItsLastBlank", "ab cdefg", 5, {"ab", "cdefg"}},
                      WrapCase{"LongWordIsSplitWithoutLoss", "abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
                      WrapCase{"FullRowThenCarriageReturn", "abcde\rf", 5, {"abcde", "f"}},
                      WrapCase{"NoTextNoRows", "", 5, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageWrapLarge, TextOfMoreThanSixtyFourKilobytesIsWrappedWhole) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "line number " + std::to_string(i) + " of the long text\r";
  ASSERT_GT(text.size(), 65536u);
  Rows rows = wrapMessageText(text, 78);
  ASSERT_EQ(rows.size(), 5000u);
  EXPECT_EQ(rows.back(), "line number 4999 of the long text");
}
