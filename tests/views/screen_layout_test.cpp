#include "views/screen_layout.h"

#include <gtest/gtest.h>

using namespace talmir;

TEST(MainScreen, ScreenLayout) {
  auto snoop = views::computeLayout(50, 132, true, 60);
  EXPECT_EQ(snoop.listBottom, 23);
  EXPECT_EQ(snoop.pipeTop, 24);
  EXPECT_EQ(snoop.pipeBottom, 47);
  EXPECT_EQ(snoop.statsLeft, 102);
  auto plain = views::computeLayout(25, 80, false, 60);
  EXPECT_EQ(plain.listTop, 8);
  EXPECT_EQ(plain.listBottom, 21);
}
