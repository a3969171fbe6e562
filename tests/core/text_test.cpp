#include <gtest/gtest.h>

#include "core/text.h"

using namespace talmir::core;

TEST(NumberList, ContainsValues) {
  struct Case {
    const char* list;
    uint16_t value;
    bool expected;
  } cases[] = {
      {"*", 1234, true},     {"*,5", 0, true},    {"1-5", 0, false},   {"1-5", 5, true},
      {"1-5", 1, true},      {"3,7,9", 7, true},  {"3,7,9", 8, false}, {"5-1", 3, false},
      {"abc", 0, true},      {"1-5:", 3, true},   {",,4,", 4, true},   {"", 0, false},
      {"10-20,30", 30, true}, {" 7", 7, true},    {"65535", 65535, true},
  };
  for (const auto& c : cases) EXPECT_EQ(numberListContains(c.list, c.value), c.expected) << c.list << " " << c.value;
  EXPECT_FALSE(numberListContains(nullptr, 0));
}

TEST(NumberList, OnlyFirst255CharactersCount) {
  std::string list(254, ',');
  list += "17";  // "1" is character 255, "7" is beyond
  EXPECT_TRUE(numberListContains(list.c_str(), 1));
  EXPECT_FALSE(numberListContains(list.c_str(), 17));
}

TEST(NumberPattern, Matches) {
  struct Case {
    unsigned number;
    const char* pattern;
    bool expected;
  } cases[] = {
      {100, "100", true}, {100, "*", true},    {100, "1*", true},   {100, "*0", true},
      {100, "*00", true}, {100, "*1?0", true}, {205, "*0", true},   {100, "1*0", false},
      {100, "*12*", false}, {100, "2*", false}, {100, "101", false}, {5, "50*", false},
      {0, "0", true},     {100, "abc", false}, {0, "abc", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(numberMatchesPattern(c.number, c.pattern), c.expected) << c.number << " " << c.pattern;
}

TEST(ContainsPattern, CaseAndWildcards) {
  EXPECT_TRUE(containsPattern("01C20010", "c2", false));
  EXPECT_FALSE(containsPattern("01C20010", "c2", true));
  EXPECT_TRUE(containsPattern("01C20010", "C?0", true));
  EXPECT_FALSE(containsPattern("AB", "B?", false));  // "?" never matches past the end
  EXPECT_TRUE(containsPattern("AB", "", true));
  EXPECT_FALSE(containsPattern("", "", true));
  EXPECT_FALSE(containsPattern("", "?", true));
}

TEST(ShortenPath, KeepsHeadAndTail) {
  std::string path;
  for (int i = 0; i < 60; ++i) path += static_cast<char>('a' + i % 26);
  std::string shortened = path;
  shortenPath(shortened, 40);
  EXPECT_EQ(shortened, path.substr(0, 23) + "..." + path.substr(47));
  EXPECT_EQ(shortened.size(), 39u);

  std::string exact(40, 'x');
  shortenPath(exact, 40);
  EXPECT_EQ(exact, std::string(40, 'x'));
}

TEST(ReadNumber, LikeTheCLibrary) {
  EXPECT_EQ(readNumber("  42abc"), 42);
  EXPECT_EQ(readNumber("-7"), -7);
  EXPECT_EQ(readNumber("+9"), 9);
  EXPECT_EQ(readNumber("x1"), 0);
  EXPECT_EQ(readNumber(""), 0);
}
