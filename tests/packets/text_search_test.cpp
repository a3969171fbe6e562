// Searching a message's rows ignoring case, from one match to the next.
#include "packets/text_search.h"

#include <gtest/gtest.h>

using namespace talmir::packets;

TEST(TextSearch, FindsEachPlaceInTurnIgnoringCaseAndGoesRound) {
  const std::vector<std::u32string> rows = {U"Hello World, world", U"Grüße aus KÖLN", U"Тема письма",
                                            U"ŁÓDŹ and ΑΘΗΝΑ"};
  EXPECT_EQ(findInRows(rows, U"WORLD", std::nullopt), (TextMatch{0, 6}));
  EXPECT_EQ(findInRows(rows, U"WORLD", TextMatch{0, 6}), (TextMatch{0, 13}));
  EXPECT_EQ(findInRows(rows, U"WORLD", TextMatch{0, 13}), (TextMatch{0, 6}));  // round to the first
  EXPECT_EQ(findInRows(rows, U"köln", std::nullopt), (TextMatch{1, 10}));
  EXPECT_EQ(findInRows(rows, U"ТЕМА", TextMatch{1, 0}), (TextMatch{2, 0}));
  EXPECT_EQ(findInRows(rows, U"łódź", std::nullopt), (TextMatch{3, 0}));
  EXPECT_EQ(findInRows(rows, U"αθηνα", std::nullopt), (TextMatch{3, 9}));
  EXPECT_EQ(findInRows(rows, U"nowhere", std::nullopt), std::nullopt);
  EXPECT_EQ(findInRows(rows, U"", std::nullopt), std::nullopt);
  EXPECT_EQ(findInRows({}, U"a", std::nullopt), std::nullopt);
}
