#include "app/cursor.h"

#include <gtest/gtest.h>

using namespace talmir::app;

namespace {

struct Step {
  Cursor before;
  int count;
  Cursor after;
  CursorRedraw redraw;
};

void check(const char* name, CursorRedraw (*move)(Cursor&, int, int), const std::vector<Step>& steps,
           int page) {
  for (const auto& s : steps) {
    Cursor c = s.before;
    EXPECT_EQ(move(c, s.count, page), s.redraw)
        << name << " from " << s.before.index << "/" << s.before.offset;
    EXPECT_EQ(c.index, s.after.index) << name << " from " << s.before.index << "/" << s.before.offset;
    EXPECT_EQ(c.offset, s.after.offset) << name << " from " << s.before.index << "/" << s.before.offset;
  }
}

}  // namespace

TEST(Cursor, DownAndUp) {
  check("down", cursorDown,
        {{{0, 0}, 5, {1, 1}, CursorRedraw::Rows},
         {{4, 4}, 5, {4, 4}, CursorRedraw::None},
         {{9, 9}, 20, {10, 9}, CursorRedraw::ScrollUp},
         {{0, 0}, 0, {0, 0}, CursorRedraw::None}},
        10);
  Cursor top{5, 0};
  EXPECT_EQ(cursorUp(top), CursorRedraw::ScrollDown);
  EXPECT_EQ(top.index, 4);
  Cursor first{0, 0};
  EXPECT_EQ(cursorUp(first), CursorRedraw::None);
}

TEST(Cursor, Paging) {
  check("pgdn", cursorPageDown,
        {{{0, 0}, 30, {9, 9}, CursorRedraw::Page},    // to the bottom row
         {{9, 9}, 30, {19, 9}, CursorRedraw::Page},   // a page on
         {{25, 9}, 30, {29, 9}, CursorRedraw::Page},  // cut to the last node
         {{0, 0}, 4, {3, 3}, CursorRedraw::Page}},    // short list: the last node
        10);
  Cursor c{19, 9};
  cursorPageUp(c, 10);
  EXPECT_EQ(c.index, 10);
  EXPECT_EQ(c.offset, 0);
  cursorPageUp(c, 10);
  EXPECT_EQ(c.index, 0);
  Cursor same{3, 3};
  cursorPageUp(same, 10);
  EXPECT_EQ(same.index, 0);
  EXPECT_EQ(same.offset, 0);
  check("end", cursorEnd,
        {{{0, 0}, 30, {29, 9}, CursorRedraw::Page}, {{0, 0}, 4, {3, 3}, CursorRedraw::Page}}, 10);
}

TEST(Cursor, KeptInsideAShrunkList) {
  Cursor c{12, 5};
  keepCursorInList(c, 10, 10);  // three nodes went away: all ten fit, from the first
  EXPECT_EQ(c.index, 9);
  EXPECT_EQ(c.offset, 9);
  Cursor longer{40, 5};
  keepCursorInList(longer, 30, 10);  // the window ends with the last node
  EXPECT_EQ(longer.index, 29);
  EXPECT_EQ(longer.offset, 9);
  Cursor grown{2, 0};
  keepCursorInList(grown, 14, 20);  // two nodes came above the bar
  EXPECT_EQ(grown.offset, 2);
  Cursor scrolled{25, 3};
  keepCursorInList(scrolled, 40, 10);  // a full window stays as it is
  EXPECT_EQ(scrolled.offset, 3);
  Cursor d{4, 1};
  keepCursorInList(d, 2, 10);  // both nodes show, the bar on the last
  EXPECT_EQ(d.index, 1);
  EXPECT_EQ(d.offset, 1);
  Cursor e{3, 3};
  keepCursorInList(e, 0, 10);
  EXPECT_EQ(e.index, 0);
  EXPECT_EQ(e.offset, 0);
}

TEST(Cursor, ClickOnARow) {
  Cursor c{5, 2};
  cursorToRow(c, 0, 10);
  EXPECT_EQ(c.index, 3);
  EXPECT_EQ(c.offset, 0);
  cursorToRow(c, 4, 10);
  EXPECT_EQ(c.index, 7);
  cursorToRow(c, 9, 10);  // beyond the last node: stays
  EXPECT_EQ(c.index, 7);
  EXPECT_EQ(c.offset, 4);
}
