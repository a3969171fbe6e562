#include <gtest/gtest.h>

#include "scheduler_fixture.h"

namespace talmir::scheduler::testing {
namespace {

using Lines = std::vector<std::string>;

TEST(ScheduleStateTextTest, PrecedenceOfTheStates) {
  struct Case {
    uint32_t flags;
    int16_t delay;
    const char* text;
  } cases[] = {
      {0, 0, "ACTIVE"},
      {SCHEDULE_INACTIVE, 0, "INACTIVE"},
      {SCHEDULE_BLOCKED | SCHEDULE_INACTIVE, 0, "BLOCKED"},
      {SCHEDULE_TEMPORARY | SCHEDULE_BLOCKED, 0, "TEMP"},
      {SCHEDULE_TEMPORARY, 5, "DELAYED (05)"},
      {SCHEDULE_DELAY_ONCE, 120, "DELAYED (120)"},
      {SCHEDULE_DELAY_ONCE, 0, "ACTIVE"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(scheduleStateText(makeSchedule("n", "c", {}, c.flags, c.delay)), c.text)
        << "flags " << c.flags << " delay " << c.delay;
}

class ScheduleTableTest : public SchedulerTest {
 protected:
  Lines names() {
    Lines out;
    auto lock = lockScheduleTable();
    for (const auto& s : scheduleTable.schedules) out.push_back(s.name);
    return out;
  }
};

TEST_F(ScheduleTableTest, AddCutsFieldsAndDeleteKeepsTheOrder) {
  addSchedule(makeSchedule("A", "* * * * * *"));
  uint32_t b = addSchedule(makeSchedule("B-with-a-name-too-long-to-keep", std::string(300, '1')));
  addSchedule(makeSchedule("C", "* * * * * *"));
  auto stored = findScheduleById(b);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->name, "B-with-a-name-too-lo");
  EXPECT_EQ(stored->condition.size(), SCHEDULE_CONDITION_MAX);

  deleteSchedule(1);
  EXPECT_EQ(names(), (Lines{"A", "C"}));
  deleteSchedule(7);  // outside the table
  EXPECT_EQ(names(), (Lines{"A", "C"}));
  EXPECT_FALSE(findScheduleById(b));
  EXPECT_FALSE(deleteScheduleById(b));
}

TEST_F(ScheduleTableTest, IdsAreNeverGivenTwice) {
  uint32_t first = addSchedule(makeSchedule("A", "* * * * * *"));
  clearSchedules();
  uint32_t second = addSchedule(makeSchedule("A", "* * * * * *"));
  EXPECT_NE(first, second);
  EXPECT_FALSE(findScheduleById(first));
  EXPECT_TRUE(findScheduleById(second));
}

TEST(ScheduleCommandsTest, WalksStopAtTheTerminator) {
  Schedule s = makeSchedule("n", "c", {"one", "End_XXtra", "two", "end_xx", "three"});
  // The main loop compares six characters, the writer the whole line.
  EXPECT_EQ(commandLinesToRun(s), (Lines{"one"}));
  EXPECT_EQ(commandLinesToWrite(s), (Lines{"one", "End_XXtra", "two"}));
  EXPECT_EQ(commandTextBytes(makeSchedule("n", "c", {"ab", ""})), 3u + 1u + 7u);
}

}  // namespace
}  // namespace talmir::scheduler::testing
