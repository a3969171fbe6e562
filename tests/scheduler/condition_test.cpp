#include <gtest/gtest.h>

#include "scheduler/condition.h"
#include "scheduler_fixture.h"

namespace talmir::scheduler::testing {
namespace {

struct ConditionCase {
  const char* condition;
  ConditionTime time;  // hour, minute, weekday, day, month 0-11, year since 1900
  bool matches;
};

// 2000-03-06 was a Monday, 2000-03-11 a Saturday, 2000-01-02 a Sunday.
const ConditionCase CASES[] = {
    {"2 30 * * * *", {2, 30, 1, 6, 2, 100}, true},
    {"2 30 * * * *", {2, 31, 1, 6, 2, 100}, false},
    {"2 30 * * * *", {14, 30, 1, 6, 2, 100}, false},
    {"0-23 0,15,30,45 1-5 * * *", {10, 15, 1, 6, 2, 100}, true},
    {"0-23 0,15,30,45 1-5 * * *", {23, 45, 5, 10, 2, 100}, true},
    {"0-23 0,15,30,45 1-5 * * *", {10, 15, 6, 11, 2, 100}, false},
    {"0-23 0,15,30,45 1-5 * * *", {10, 16, 1, 6, 2, 100}, false},
    {"12 0 * 1 0 *", {12, 0, 6, 1, 0, 100}, true},
    {"12 0 * 1 1 *", {12, 0, 2, 1, 1, 100}, true},   // the first of February
    {"12 0 * 1 1 *", {12, 0, 6, 1, 0, 100}, false},  // not of January
    {"* * 0 * * *", {9, 9, 0, 2, 0, 100}, true},     // 0 is Sunday
    {"* * 0 * * *", {9, 9, 1, 3, 0, 100}, false},
    {"* * * 1-7 * *", {9, 9, 3, 7, 0, 100}, true},
    {"* * * 1-7 * *", {9, 9, 3, 8, 0, 100}, false},
    {"* * * * * 100", {9, 9, 3, 8, 0, 100}, true},  // the year 2000
    {"* * * * * 100", {9, 9, 3, 8, 0, 101}, false},
    {"2  30 * * * *", {2, 30, 1, 6, 2, 100}, true},     // a run of blanks separates like one
    {"  2 30 * * * *  ", {2, 30, 1, 6, 2, 100}, true},  // blanks around the fields
    {"2 30 * * *", {2, 30, 1, 6, 2, 100}, false},       // a missing field never matches
    {"", {0, 0, 0, 1, 0, 100}, false},
    {"x 30 * * * *", {0, 30, 1, 6, 2, 100}, true},  // text that is not a number counts as 0
    {"x 30 * * * *", {2, 30, 1, 6, 2, 100}, false},
    {"2 30 * * * * extra", {2, 30, 1, 6, 2, 100}, true},
};

TEST(ConditionTest, MatchesTheCasesOfTheTable) {
  for (const auto& c : CASES) {
    const ConditionTime& t = c.time;
    EXPECT_EQ(conditionMatches(c.condition, t), c.matches)
        << '"' << c.condition << "\" at " << t.hour << ':' << t.minute << " weekday " << t.weekday
        << " day " << t.day << " month " << t.month << " year " << t.year;
  }
}

TEST(ConditionTest, TimeFieldsCountMonthsFromZeroAndYearsFrom1900) {
  ConditionTime t = conditionTimeOf(utcTime(epochOf(2000, 2, 1, 12, 0)));
  EXPECT_EQ(t.hour, 12);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.weekday, 2);  // a Tuesday
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.year, 100);
  EXPECT_TRUE(conditionMatches("12 0 * 1 1 *", t));
}

}  // namespace
}  // namespace talmir::scheduler::testing
