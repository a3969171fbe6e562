// The event manager on the headless screen with scripted keys: each menu
// entry's effect on the table, the flags and the two queues.
#include "scheduler_screens/event_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "core/result_codes.h"
#include "scheduler/event_file.h"
#include "scheduler/schedule_runner.h"
#include "scheduler/scheduler_fixture.h"
#include "support/test_support.h"
#include "ui/headless_ui.h"

namespace talmir::scheduler::testing {
namespace {

using namespace talmir::testing;
using namespace talmir::testing::keys;
using Lines = std::vector<std::string>;
namespace headless = platform::headless;

const platform::Key Home = platform::extendedKey(platform::SCAN_HOME);

bool screenHas(const std::string& text) {
  for (const auto& line : headless::screenLines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

class EventManagerTest : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    resetSchedulerState();
    config::settings.eventFile = dir / "events.cfg";
  }
  void TearDown() override {
    resetSchedulerState();
    config::settings.eventFile.clear();
    HeadlessUi::TearDown();
  }

  std::future<int> open() {
    auto running = startUi([] { return openEventManager(); });
    EXPECT_TRUE(screenHas("Schedules"));
    return running;
  }

  // Opens the schedule menu on list row `row` and types the entry's hot letter.
  void choose(int row, char letter) {
    press({Home});
    for (int i = 0; i < row; ++i) press({Down});
    press({Enter});
    EXPECT_TRUE(screenHas("Create new Event"));
    press({platform::cp437Key(static_cast<uint8_t>(letter))});
  }

  // Ticks once a minute from 02:00 on, as many minutes as asked.
  void tickMinutes(int minutes, int fromMinute = 0) {
    TickState own;
    SchedulerOptions o;
    o.clock = fake.clock();
    for (int i = 0; i < minutes; ++i) {
      fake.now = epochOf(2000, 3, 5, 2, fromMinute + i, 1);
      schedulerTick(own, o);
    }
  }

  Lines runQueued() {
    Lines ran;
    runDueSchedules([&ran](const std::string& line, core::CommandOrigin) {
      ran.push_back(line);
      return 0;
    });
    return ran;
  }

  static Schedule only() {
    auto all = copySchedules();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? Schedule{} : all[0];
  }

  TempDir dir;
  FakeClock fake;
};

// The first schedule can be made here: an empty table offers creating one
// and reading an event file, and the list opens once there is a schedule.
TEST_F(EventManagerTest, EmptyTableOffersTheWaysToAFirstSchedule) {
  auto running = startUi([] { return openEventManager(); });
  EXPECT_TRUE(screenHas("No schedules yet"));
  EXPECT_TRUE(screenHas("Create new Event"));
  EXPECT_TRUE(screenHas("Read Eventfile"));
  press({Enter});
  EXPECT_TRUE(screenHas("Edit Schedule:"));
  press({Esc});
  EXPECT_TRUE(screenHas("No schedules yet"));

  writeFile(dir / "first.cfg", "Schedule \"First\" 1 2 * * * *\n  POLL 2:240/5\nEndSchedule\n");
  press({Down, Enter});
  for (size_t i = 0; i < config::settings.eventFile.size(); ++i) press({Delete});
  typeText(dir / "first.cfg");
  press({Enter, Enter});
  EXPECT_TRUE(screenHas("First"));
  EXPECT_FALSE(screenHas("No schedules yet"));
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_EQ(scheduleCount(), 1u);

}

TEST_F(EventManagerTest, ListShowsNameConditionAndStateOfEverySchedule) {
  addSchedule(makeSchedule("Nightly", "2 30 * * * *"));
  addSchedule(makeSchedule("Off", "0-23 0,15,30,45 1-5 * * *", {}, SCHEDULE_INACTIVE));
  addSchedule(makeSchedule("Later", "12 0 * 1 0 *", {}, 0, 120));
  auto running = open();
  EXPECT_TRUE(screenHas("Nightly         2 30 * * * *                                    ACTIVE"));
  EXPECT_TRUE(screenHas("Off             0-23 0,15,30,45 1-5 * * *                     INACTIVE"));
  EXPECT_TRUE(screenHas("DELAYED (120)"));
  EXPECT_TRUE(screenHas("Select Entry, press ENTER for menu, ESC to leave"));
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_FALSE(screenHas("Schedules"));

  // A long condition is cut so that the state stays on the screen.
  std::string row =
      scheduleRowText(makeSchedule("A-name-of-twenty-ch", std::string(60, '1'), {}, SCHEDULE_BLOCKED));
  EXPECT_EQ(row, "A-name-of-twenty-ch " + std::string(40, '1') + "       BLOCKED");
}

TEST_F(EventManagerTest, SwitchingEntriesActOnlyWhenTheirConditionHolds) {
  struct Case {
    const char* what;
    uint32_t flags;
    int16_t delay;
    char letter;
    uint32_t flagsAfter;
    int16_t delayAfter;
  };
  const Case cases[] = {
      {"Set Active on an inactive one", SCHEDULE_INACTIVE, 0, 'a', 0, 0},
      {"Set Active on an active one", 0, 0, 'a', 0, 0},
      {"Set Inactive", SCHEDULE_TEMPORARY, 0, 'i', SCHEDULE_TEMPORARY | SCHEDULE_INACTIVE, 0},
      {"Block on an inactive one", SCHEDULE_INACTIVE, 0, 'b', SCHEDULE_INACTIVE, 0},
      {"Block clears the delay", SCHEDULE_DELAY_ONCE, 5, 'b', SCHEDULE_BLOCKED, 0},
      {"Unblock on an unblocked one", 0, 0, 'u', 0, 0},
      {"Purge on an unblocked one", 0, 0, 'p', 0, 0},
      {"Clear delay", SCHEDULE_DELAY_ONCE, 10, 'c', 0, 0},
      {"Delay on a blocked one asks nothing", SCHEDULE_BLOCKED, 0, 'd', SCHEDULE_BLOCKED, 0},
      {"Delay on an inactive one asks nothing", SCHEDULE_INACTIVE, 0, 'l', SCHEDULE_INACTIVE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearSchedules();
    addSchedule(makeSchedule("Job", "2 30 * * * *", {"POLL 2:240/5"}, c.flags, c.delay));
    auto running = open();
    choose(0, c.letter);
    Schedule after = only();
    EXPECT_EQ(after.flags, c.flagsAfter);
    EXPECT_EQ(after.delayMinutes, c.delayAfter);
    EXPECT_TRUE(screenHas(scheduleRowText(after))) << scheduleRowText(after);
    EXPECT_FALSE(screenHas("Delay schedule"));
    finish(running, {Esc});
  }
}

TEST_F(EventManagerTest, UnblockRunsEveryWaitingFiringAndPurgeNone) {
  for (char letter : {'u', 'p'}) {
    SCOPED_TRACE(letter);
    clearSchedules();
    addSchedule(makeSchedule("Other", "* * * * * *", {"other"}, SCHEDULE_BLOCKED));
    addSchedule(makeSchedule("Parked", "* * * * * *", {"parked"}, SCHEDULE_BLOCKED));
    tickMinutes(3);  // each fired three times while blocked
    EXPECT_EQ(platform::queryQueue(scheduleQueues.blocked), 6u);
    auto running = open();
    choose(1, letter);
    finish(running, {Esc});
    EXPECT_EQ(copySchedules()[1].flags, 0u);
    EXPECT_EQ(runQueued(), letter == 'u' ? (Lines{"parked", "parked", "parked"}) : Lines{});
    // The other schedule's firings wait on, in their order.
    auto rest = drain(scheduleQueues.blocked);
    ASSERT_EQ(rest.size(), 3u);
    for (const auto& firing : rest) EXPECT_EQ(firing.name, "Other");
  }
}

TEST_F(EventManagerTest, DelayNextFiresLaterOnceDelayAlwaysEveryTime) {
  addSchedule(makeSchedule("Once", "2 30 * * * *", {"once"}, SCHEDULE_TEMPORARY));
  addSchedule(makeSchedule("Always", "2 30 * * * *", {"always"}));
  auto running = open();
  choose(0, 'd');
  EXPECT_TRUE(screenHas("Delay schedule"));
  EXPECT_TRUE(screenHas("Enter Delay in min:"));
  typeText("10");
  press({Enter, Enter});
  choose(1, 'l');
  typeText("10");
  press({Enter, Enter});
  EXPECT_TRUE(screenHas("DELAYED (10)"));
  finish(running, {Esc});
  auto all = copySchedules();
  EXPECT_EQ(all[0].flags, SCHEDULE_TEMPORARY | SCHEDULE_DELAY_ONCE);  // still temporary
  EXPECT_EQ(all[1].flags, 0u);
  EXPECT_EQ(all[1].delayMinutes, 10);

  tickMinutes(1, 30);
  EXPECT_TRUE(runQueued().empty());
  tickMinutes(1, 40);
  EXPECT_EQ(drain(scheduleQueues.run).size(), 2u);
  all = copySchedules();
  EXPECT_EQ(scheduleStateText(all[0]), "TEMP");
  EXPECT_EQ(scheduleStateText(all[1]), "DELAYED (10)");
  tickMinutes(1, 30);  // the next day's 02:30 for the one delayed once
  EXPECT_EQ(drain(scheduleQueues.run).size(), 1u);
}

TEST_F(EventManagerTest, DelayDialogLeftOrGivenNoUsableNumberChangesNothing) {
  addSchedule(makeSchedule("Job", "2 30 * * * *"));
  auto running = open();
  choose(0, 'd');
  press({Esc});
  choose(0, 'd');
  typeText("0");
  press({Enter, Enter});
  choose(0, 'l');
  typeText("-5");
  press({Enter, Enter});
  EXPECT_TRUE(screenHas("Bad Parameter"));
  press({Enter});
  choose(0, 'l');
  typeText("99999");
  press({Enter, Enter});
  EXPECT_TRUE(screenHas("Bad Parameter"));
  press({Enter});
  finish(running, {Esc});
  EXPECT_EQ(only().delayMinutes, 0);
  EXPECT_EQ(only().flags, 0u);
}

TEST_F(EventManagerTest, ExecuteNowQueuesOnlyARunnableScheduleAfterTheQuestion) {
  addSchedule(makeSchedule("Parked", "2 30 * * * *", {"parked"}, SCHEDULE_BLOCKED));
  addSchedule(makeSchedule("Now", "2 30 * * * *", {"now"}));
  auto running = open();
  choose(0, 'x');
  EXPECT_TRUE(screenHas("Schedule currently blocked or inactive"));
  press({Enter});
  choose(1, 'x');
  EXPECT_TRUE(screenHas("Execute schedule Now ?"));
  press({Right, Enter});  // Cancel
  EXPECT_EQ(platform::queryQueue(scheduleQueues.run), 0u);
  choose(1, 'x');
  press({Enter});
  finish(running, {Esc});
  EXPECT_EQ(runQueued(), (Lines{"now"}));
}

TEST_F(EventManagerTest, DeletingTheLastScheduleClosesTheListAndDropsItsFirings) {
  addSchedule(makeSchedule("Only", "* * * * * *", {"x"}, SCHEDULE_BLOCKED));
  tickMinutes(2);
  auto running = open();
  choose(0, 't');
  EXPECT_TRUE(screenHas("Delete this event ?"));
  press({Right, Enter});  // Cancel
  EXPECT_EQ(scheduleCount(), 1u);
  choose(0, 't');
  EXPECT_EQ(finish(running, {Enter}), 0);
  EXPECT_EQ(scheduleCount(), 0u);
  EXPECT_EQ(platform::queryQueue(scheduleQueues.blocked), 0u);
  EXPECT_FALSE(screenHas("Schedules"));
}

TEST_F(EventManagerTest, ReadEventfileReplacesTheTableAndEmptiesBothQueues) {
  addSchedule(makeSchedule("Old", "* * * * * *", {"old"}));
  addSchedule(makeSchedule("Parked", "* * * * * *", {}, SCHEDULE_BLOCKED));
  tickMinutes(1);
  auto running = open();
  // A missing file keeps everything.
  choose(0, 'r');
  EXPECT_TRUE(screenHas("Read Eventfile"));
  EXPECT_TRUE(screenHas(config::settings.eventFile));
  press({Enter, Enter});
  EXPECT_TRUE(screenHas("This file does not exist"));
  press({Enter});
  EXPECT_EQ(scheduleCount(), 2u);
  EXPECT_EQ(platform::queryQueue(scheduleQueues.run), 1u);
  EXPECT_EQ(platform::queryQueue(scheduleQueues.blocked), 1u);

  writeFile(dir / "other.cfg", "Schedule \"New one\" 1 2 * * * *\n  POLL 2:240/5\nEndSchedule\n");
  choose(0, 'r');
  for (size_t i = 0; i < config::settings.eventFile.size(); ++i) press({Delete});
  typeText(dir / "other.cfg");
  press({Enter, Enter});
  EXPECT_TRUE(screenHas("New one"));
  finish(running, {Esc});
  auto all = copySchedules();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].name, "New one");
  EXPECT_EQ(config::settings.eventFile, dir / "other.cfg");
  EXPECT_EQ(platform::queryQueue(scheduleQueues.run), 0u);
  EXPECT_EQ(platform::queryQueue(scheduleQueues.blocked), 0u);
}

TEST_F(EventManagerTest, SaveAsksAgainAfterAFailureAndKeepsTheConfiguredName) {
  addSchedule(makeSchedule("Night poll", "2 30 * * * *", {"POLL 2:240/5"}));
  auto running = open();
  choose(0, 's');
  EXPECT_TRUE(screenHas("Save Schedules to file"));
  press({charKey('/'), charKey('x')});  // the field's cursor stands at its start
  press({Enter, Enter});
  EXPECT_TRUE(screenHas("File does not exist, or other filesystem problem"));
  press({Enter});
  EXPECT_TRUE(screenHas("Save Schedules to file"));
  press({Delete, Delete, Enter, Enter});
  finish(running, {Esc});
  EXPECT_EQ(config::settings.eventFile, dir / "events.cfg");
  std::string saved = readFile(dir / "events.cfg");
  EXPECT_NE(saved.find("Schedule \"Night poll\" 2 30 * * * *\n  POLL 2:240/5\nEndSchedule\n"),
            std::string::npos)
      << saved;
}

// ---- the editor -------------------------------------------------------------

TEST_F(EventManagerTest, EditorChangesNameConditionAndCommandsInPlace) {
  addSchedule(makeSchedule("Job", "2 30 * * * *", {"POLL 2:240/5", "POLL 2:240/6"}, SCHEDULE_BLOCKED));
  uint32_t id = copySchedules()[0].id;
  auto running = open();
  choose(0, 'e');
  EXPECT_TRUE(screenHas("Edit Schedule:"));
  EXPECT_TRUE(screenHas("Name:"));
  EXPECT_TRUE(screenHas("Condition:"));
  typeText("Night ");
  press({Enter});
  press({Delete, charKey('3')});
  press({Enter});
  EXPECT_TRUE(screenHas("POLL 2:240/6"));
  press({Down, Enter});  // a new line after the second
  typeText("Spawn true");
  press({Up, Up, F1});  // the first line goes
  press({F2});
  EXPECT_TRUE(screenHas("Night Job"));
  finish(running, {Esc});
  Schedule after = only();
  EXPECT_EQ(after.id, id);
  EXPECT_EQ(after.name, "Night Job");
  EXPECT_EQ(after.condition, "3 30 * * * *");
  EXPECT_EQ(after.commands, (Lines{"POLL 2:240/6", "Spawn true"}));
  EXPECT_EQ(after.flags, SCHEDULE_BLOCKED);
}

TEST_F(EventManagerTest, EditorDroppedChangesKeepTheCommandsButNotTheNewName) {
  addSchedule(makeSchedule("Job", "2 30 * * * *", {"POLL 2:240/5"}));
  auto running = open();
  choose(0, 'e');
  typeText("X");
  press({Enter, Enter});
  typeText("changed ");
  press({Esc});
  EXPECT_TRUE(screenHas("Changes not saved, leave anyway ?"));
  press({Enter});
  finish(running, {Esc});
  EXPECT_EQ(only().name, "XJob");  // stored as soon as it was given
  EXPECT_EQ(only().commands, (Lines{"POLL 2:240/5"}));
}

TEST_F(EventManagerTest, EditorKeepsLinesAfterAnEmptyOneAndRefusesACommentSign) {
  addSchedule(makeSchedule("Job", "2 30 * * * *", {"first"}));
  auto running = open();
  choose(0, 'e');
  press({Enter, Enter});
  press({Enter, Enter});  // an empty line, then a new one after it
  typeText("echo a; echo b");
  press({F2});
  EXPECT_TRUE(screenHas("starts a comment in the event file"));
  press({Enter});
  // Back in the editor: the line is still there to be mended.
  press({Down, Down});
  for (int i = 0; i < 6; ++i) press({Right});
  for (int i = 0; i < 8; ++i) press({Delete});
  press({F2});
  finish(running, {Esc});
  EXPECT_EQ(only().commands, (Lines{"first", "echo a"}));
}

TEST_F(EventManagerTest, CreateNewEventIsGlobalByDefaultOrTemporary) {
  addSchedule(makeSchedule("First", "1 1 * * * *"));
  auto running = open();
  choose(0, 'n');
  EXPECT_TRUE(screenHas("Edit Schedule:"));
  press({Enter});  // an empty name is asked again
  typeText("Permanent");
  press({Enter});
  typeText("2 30 * * * *");
  press({Enter});
  typeText("POLL 2:240/5");
  press({F2});
  EXPECT_TRUE(screenHas("Make this Schedule:"));
  press({Enter});  // OK on the focused first radio button keeps "Global"
  choose(0, 'n');
  typeText("Once");
  press({Enter});
  typeText("3 0 * * * *");
  press({Enter, F2});
  press({Space, Esc});  // the choice counts also when the dialog is left with Escape
  choose(0, 'n');
  typeText("Dropped");
  press({Esc});
  finish(running, {Esc});
  auto all = copySchedules();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].name, "Permanent");
  EXPECT_EQ(all[1].condition, "2 30 * * * *");
  EXPECT_EQ(all[1].commands, (Lines{"POLL 2:240/5"}));
  EXPECT_EQ(scheduleStateText(all[1]), "ACTIVE");
  EXPECT_EQ(all[2].name, "Once");
  EXPECT_TRUE(all[2].commands.empty());
  EXPECT_EQ(scheduleStateText(all[2]), "TEMP");
}

// Keys typed ahead of the screen, and a pasted block, reach the fields and
// the command lines they were meant for: nothing is dropped between steps.
TEST_F(EventManagerTest, EditorKeepsKeysTypedAheadAndPastedLines) {
  using platform::extendedKey;
  auto keysOf = [](const std::string& text) {
    std::vector<platform::Key> keys;
    for (char c : text) keys.push_back(c == '\n' ? Enter : charKey(static_cast<uint8_t>(c)));
    return keys;
  };
  addSchedule(makeSchedule("First", "1 1 * * * *"));
  auto running = open();
  choose(0, 'n');
  std::vector<platform::Key> typed = keysOf("Typed\n2 30 * * * *\nTOUCH /x");
  typed.push_back(F2);
  typed.push_back(Enter);
  headless::injectKeys(typed);
  EXPECT_TRUE(headless::waitUntilInputIdle());
  choose(0, 'n');
  std::vector<platform::Key> pasted = {extendedKey(platform::SCAN_PASTE_BEGIN)};
  for (platform::Key key : keysOf("Pasted\n3 0 * * * *\nTOUCH /a\nTOUCH /b")) pasted.push_back(key);
  pasted.push_back(extendedKey(platform::SCAN_PASTE_END));
  pasted.push_back(F2);
  pasted.push_back(Enter);
  headless::injectKeys(pasted);
  EXPECT_TRUE(headless::waitUntilInputIdle());
  finish(running, {Esc});
  auto all = copySchedules();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].name, "Typed");
  EXPECT_EQ(all[1].condition, "2 30 * * * *");
  EXPECT_EQ(all[1].commands, (Lines{"TOUCH /x"}));
  EXPECT_EQ(all[2].name, "Pasted");
  EXPECT_EQ(all[2].condition, "3 0 * * * *");
  EXPECT_EQ(all[2].commands, (Lines{"TOUCH /a", "TOUCH /b"}));
}

TEST_F(EventManagerTest, SavedAndReReadTableKeepsNamesConditionsAndCommands) {
  addSchedule(makeSchedule("Night poll", "2 30 * * * *", {"POLL 2:240/5", "type a | sort"}));
  addSchedule(makeSchedule("say \"hi\"; now", "0-23 0,15,30,45 1-5 * * *", {"Spawn true"}));
  addSchedule(makeSchedule("a|b", "12 0 * 1 0 *", {}));
  addSchedule(makeSchedule("Plain", "* * * * * *", {"x"}));
  auto before = copySchedules();
  auto running = open();
  choose(0, 's');
  press({Enter, Enter});
  choose(0, 'r');
  press({Enter, Enter});
  finish(running, {Esc});
  auto after = copySchedules();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].name, before[i].name);
    EXPECT_EQ(after[i].condition, before[i].condition);
    EXPECT_EQ(after[i].commands, before[i].commands);
  }
  EXPECT_NE(readFile(dir / "events.cfg").find("\nSchedule Plain * * * * * *\n"), std::string::npos);
}

}  // namespace
}  // namespace talmir::scheduler::testing
