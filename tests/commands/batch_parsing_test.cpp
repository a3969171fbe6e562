#include "commands/batch_parsing.h"

#include <gtest/gtest.h>

namespace talmir::commands {
namespace {

TEST(BatchParsingTest, CommandWordsIgnoreCaseAndNothingElseMatches) {
  EXPECT_EQ(findCommandWord("poll"), WORD_POLL);
  EXPECT_EQ(findCommandWord("ReAdReSs"), WORD_READRESS);
  EXPECT_EQ(findCommandWord("touch"), WORD_TOUCH);
  EXPECT_EQ(findCommandWord("POLLS"), std::nullopt);
  EXPECT_EQ(findCommandWord("POL"), std::nullopt);
  EXPECT_EQ(findCommandWord(""), std::nullopt);
}

TEST(BatchParsingTest, AddressesMustNameANode) {
  ftn::ownAddress = {2, 450, 16};
  EXPECT_EQ(batchAddress("2:313/1@fidonet"), (ftn::FtnAddress{2, 313, 1, 0, ftn::FORM_3D}));
  EXPECT_EQ(batchAddress("2:313/1.5"), (ftn::FtnAddress{2, 313, 1, 5, ftn::FORM_4D}));
  EXPECT_EQ(batchAddress("2:313"), std::nullopt);      // would read as 2:313/2
  EXPECT_EQ(batchAddress("2:313@x/y"), std::nullopt);  // the domain does not count
  EXPECT_EQ(batchAddress("313/1"), std::nullopt);      // no zone without defaults
  EXPECT_EQ(batchAddress("2:0/1"), std::nullopt);
  ftn::ownAddress = {};
}

TEST(BatchParsingTest, FlavoursAreTheFiveLettersInEitherCase) {
  for (char c : std::string("CNHIDcnhid")) EXPECT_TRUE(isBatchFlavour(c)) << c;
  for (char c : std::string("FfOXZ*-0")) EXPECT_FALSE(isBatchFlavour(c)) << c;
  EXPECT_FALSE(isBatchFlavour('\0'));
}

TEST(BatchParsingTest, SourceListTakesFirstLettersOfItsItems) {
  struct Case {
    const char* list;
    std::optional<std::string> letters;
  } cases[] = {
      {"H", "H"},
      {"h,d", "HD"},
      {"*", "*"},
      {"crash,hold", "CH"},  // only the first character of an item counts
      {"H,x,D", "HD"},       // an unusable item is passed over
      {"H,,D", "HD"},
      {"H,D C", "HD"},        // a blank ends the list
      {"X,H", std::nullopt},  // the list itself must start with a usable letter
      {",H", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(sourceFlavours(c.list), c.letters) << c.list;
}

TEST(BatchParsingTest, RequestUnderscoreBeforeBangBecomesBlank) {
  struct Case {
    const char* parameter;
    const char* line;
  } cases[] = {
      {"NODELIST", "NODELIST"},
      {"FILES_!secret", "FILES !secret"},
      {"MY_FILE.ZIP", "MY_FILE.ZIP"},        // an "_" elsewhere stays
      {"MY_FILE_!pw_!x", "MY_FILE !pw_!x"},  // only before the first "!"
      {"FILE!pw_!x", "FILE!pw_!x"},
      {"_!pw", " !pw"},
      {"!pw", "!pw"},
  };
  for (const auto& c : cases) EXPECT_EQ(requestLine(c.parameter), c.line) << c.parameter;
}

TEST(BatchParsingTest, HistoryCutAmountAndUnit) {
  EXPECT_EQ(historyCutAmount("30"), 30u);
  EXPECT_EQ(historyCutAmount("30d"), 30u);
  EXPECT_EQ(historyCutAmount("0"), std::nullopt);
  EXPECT_EQ(historyCutAmount("D"), std::nullopt);
  EXPECT_EQ(historyCutAmount("-5"), std::nullopt);  // a negative count keeps nothing sensible
  EXPECT_TRUE(historyCutByDays("30d"));
  EXPECT_TRUE(historyCutByDays("2D"));
  EXPECT_FALSE(historyCutByDays("30"));
  EXPECT_FALSE(historyCutByDays("d30"));
}

TEST(BatchParsingTest, SendFilesAreNamedAsTheMailerReadsThem) {
  struct Case {
    const char* name;
    const char* line;  // "" when no flow line can name it
  } cases[] = {
      {"a.zip", "/home/fido/a.zip"},
      {"../up/./b c.zip", "/home/fido/../up/b c.zip"},
      {"/x//./y", "/x/y"},
      {"^a.zip", "/home/fido/^a.zip"},  // a leading mark is only read as one at the line's start
      {"a.zip ", ""},
      {"a\r.zip", ""},
      {"a\x7f", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto line = flowLinePath(c.name, "/home/fido/");
    EXPECT_EQ(line.value_or(""), c.line) << c.name;
  }
  EXPECT_FALSE(flowLinePath("a.zip", "./"));  // where it is, is not known
  EXPECT_TRUE(isDeleteSwitch("-D"));
  EXPECT_FALSE(isDeleteSwitch("/D"));  // an absolute path
}

TEST(BatchParsingTest, TouchPathLosesTrailingInvisibleCharacters) {
  EXPECT_EQ(touchPath("/tmp/flags/rescan.now \t\r"), "/tmp/flags/rescan.now");
  EXPECT_EQ(touchPath("  lead"), "  lead");
  EXPECT_EQ(touchPath(" \x01"), "");
}

}  // namespace
}  // namespace talmir::commands
