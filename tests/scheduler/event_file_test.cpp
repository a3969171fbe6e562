#include "scheduler/event_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scheduler_fixture.h"

namespace talmir::scheduler::testing {
namespace {

using talmir::testing::readFile;
using talmir::testing::TempDir;
using talmir::testing::writeFile;
using Lines = std::vector<std::string>;

class EventFileTest : public SchedulerTest {
 protected:
  // Reads `text` as an event file and answers the table.
  std::vector<Schedule> readText(const std::string& text) {
    writeFile(dir / "events.cfg", text);
    readEventFile(dir / "events.cfg");
    auto lock = lockScheduleTable();
    return scheduleTable.schedules;
  }

  // Sets the scheduler's date and time as a tick at `seconds` would.
  void setDateTime(int64_t seconds) {
    fake.now = seconds;
    TickState own;
    schedulerTick(own, options());
  }

  TempDir dir;
};

TEST_F(EventFileTest, ReadsTheFileTheWriterProduces) {
  auto table = readText(
      "; Eventfile created by Talmir on 05.03.2000 at 14:03\n"
      "\n"
      "Schedule Nightly 2 30 * * * *\n"
      "  POLL 2:240/5\n"
      "  Spawn /c mail.cmd\n"
      "EndSchedule\n"
      "\n");
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].name, "Nightly");
  EXPECT_EQ(table[0].condition, "2 30 * * * *");
  EXPECT_EQ(table[0].commands, (Lines{"POLL 2:240/5", "Spawn /c mail.cmd"}));
  EXPECT_EQ(table[0].flags, 0u);
  EXPECT_EQ(table[0].delayMinutes, 0);
  EXPECT_EQ(scheduleStateText(table[0]), "ACTIVE");
}

TEST_F(EventFileTest, LineRulesOfTheReader) {
  auto table = readText(
      "stray line outside a schedule\n"
      "schedule Test 10 0 * * * *\n"     // keyword in lower case
      "  POLL 2:240/5 ; poll the hub\n"  // comment and the blank before it cut
      "X\n"                              // two characters with the line end: ignored
      "Y\r\n"                            // three characters: stored
      "\ttype a | sort   \n"             // a pipe stays, leading tab goes
      "   \n"                            // three blanks: an empty command line
      "  EndSchedule\n"                  // indented: a command line
      "  Schedule Inner 1 1 * * * *\n"   // a header inside a schedule: a command line
      ";EndSchedule\n"                   // a comment
      "ENDSCHEDULE now\n"
      "  Schedule   Piped   3 4 * * * * | comment\n"
      "  one\n"
      "endschedule\n"
      "Schedule\n"
      "EndSchedule\n");
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].name, "Test");
  EXPECT_EQ(table[0].condition, "10 0 * * * *");
  EXPECT_EQ(table[0].commands,
            (Lines{"POLL 2:240/5", "Y", "type a | sort", "", "EndSchedule", "Schedule Inner 1 1 * * * *"}));
  EXPECT_EQ(table[1].name, "Piped");
  EXPECT_EQ(table[1].condition, "3 4 * * * * ");  // ends at the "|"
  EXPECT_EQ(table[1].commands, (Lines{"one"}));
  EXPECT_EQ(table[2].name, "");
  EXPECT_EQ(table[2].condition, "");
  EXPECT_TRUE(table[2].commands.empty());
}

TEST_F(EventFileTest, FileEndingInsideAScheduleKeepsItsLastLine) {
  auto table = readText("Schedule Open * * * * * *\n  first\n  last without line end");
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].commands, (Lines{"first", "last without line end"}));
}

TEST_F(EventFileTest, OnlyARegularFileIsRead) {
  readText("Schedule Kept * * * * * *\n  POLL 2:240/5\n");
  // A pipe would hold the reader for ever; a directory is no event file.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  EXPECT_EXIT(
      {
        ::alarm(5);
        readEventFile(dir / "pipe");
        auto lock = lockScheduleTable();
        std::_Exit(scheduleTable.schedules.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  readEventFile(dir.path);
  auto lock = lockScheduleTable();
  EXPECT_TRUE(scheduleTable.schedules.empty());
}

TEST_F(EventFileTest, LongLinesAreSkippedWholeAndLongNamesCut) {
  // Cut at 254 characters, both pieces of an over-long command would run.
  std::string longLine = "POLL 2:450/1 " + std::string(300, 'a');
  auto table =
      readText("Schedule ABCDEFGHIJKLMNOPQRSTUVWXYZ * * * * * *\n  " + longLine + "\n  kept\nEndSchedule\n");
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].name, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(table[0].commands, Lines{"kept"});
}

TEST_F(EventFileTest, CommandTextBeyondItsLimitIsRefused) {
  std::string text = "Schedule Big * * * * * *\n";
  for (int i = 0; i < 400; ++i) text += "  " + std::string(200, 'c') + "\n";  // about 80,000 bytes
  text += "EndSchedule\nSchedule After 1 1 * * * *\n  next\nEndSchedule\n";
  auto table = readText(text);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_LE(commandTextBytes(table[0]), SCHEDULE_TEXT_MAX);
  EXPECT_EQ(table[0].commands.size(), (SCHEDULE_TEXT_MAX - 7) / 201);
  EXPECT_EQ(table[1].commands, (Lines{"next"}));
}

TEST_F(EventFileTest, MissingFileEmptiesTheTable) {
  addSchedule(makeSchedule("Old", "* * * * * *"));
  readEventFile(dir / "missing.cfg");
  EXPECT_EQ(scheduleCount(), 0u);
}

TEST_F(EventFileTest, WritesTheFileForm) {
  setDateTime(epochOf(2000, 3, 5, 14, 3, 27));
  addSchedule(makeSchedule("Nightly", "2 30 * * * *", {"POLL 2:240/5", "Spawn /c mail.cmd"}));
  addSchedule(makeSchedule("Cut", "* * * * * *", {"before", "end_xx", "after"}));
  ASSERT_TRUE(writeEventFile(dir / "out.cfg"));
  EXPECT_EQ(readFile(dir / "out.cfg"),
            "; Eventfile created by Talmir on 05.03.2000 at 14:03\n\n"
            "Schedule Nightly 2 30 * * * *\n"
            "  POLL 2:240/5\n"
            "  Spawn /c mail.cmd\n"
            "EndSchedule\n\n"
            "Schedule Cut * * * * * *\n"
            "  before\n"
            "EndSchedule\n\n");
}

TEST_F(EventFileTest, RoundTripKeepsTextAndDropsState) {
  setDateTime(epochOf(2024, 12, 31, 23, 59));
  addSchedule(
      makeSchedule("Nightly", "2 30 * * * *", {"POLL 2:240/5", "type a | sort"}, SCHEDULE_BLOCKED, 0));
  addSchedule(makeSchedule("Quarter", "0-23 0,15,30,45 1-5 * * *", {"", "x"}, SCHEDULE_TEMPORARY, 15));
  addSchedule(makeSchedule("Empty", "12 0 * 1 0 *", {}, SCHEDULE_INACTIVE | SCHEDULE_DELAY_ONCE, 5));
  std::vector<Schedule> before;
  {
    auto lock = lockScheduleTable();
    before = scheduleTable.schedules;
  }
  ASSERT_TRUE(writeEventFile(dir / "first.cfg"));
  readEventFile(dir / "first.cfg");
  ASSERT_TRUE(writeEventFile(dir / "second.cfg"));
  EXPECT_EQ(readFile(dir / "first.cfg"), readFile(dir / "second.cfg"));

  auto lock = lockScheduleTable();
  const auto& after = scheduleTable.schedules;
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].name, before[i].name);
    EXPECT_EQ(after[i].condition, before[i].condition);
    EXPECT_EQ(after[i].commands, before[i].commands);
    EXPECT_EQ(after[i].flags, 0u);
    EXPECT_EQ(after[i].delayMinutes, 0);
  }
}

TEST_F(EventFileTest, WriteFailureIsReported) {
  addSchedule(makeSchedule("A", "* * * * * *", {"x"}));
  EXPECT_FALSE(writeEventFile(dir / "no-such-dir/events.cfg"));
}

}  // namespace
}  // namespace talmir::scheduler::testing

namespace talmir::scheduler::testing {
namespace {

TEST_F(EventFileTest, NamesThatAreNotOneWordAreQuotedAndReadBackWhole) {
  const std::pair<std::string, std::string> cases[] = {
      {"Plain", "Plain"},
      {"Night poll", "\"Night poll\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a;b", "\"a;b\""},
      {"a|b", "\"a|b\""},
      {"", "\"\""},
      {"\"lead", "\"\"\"lead\""},
  };
  for (const auto& [name, written] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(writtenScheduleName(name), written);
    clearSchedules();
    addSchedule(makeSchedule(name, "2 30 * * * *", {"POLL 2:240/5"}));
    ASSERT_TRUE(writeEventFile(dir / "names.cfg"));
    readEventFile(dir / "names.cfg");
    auto table = copySchedules();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].name, name);
    EXPECT_EQ(table[0].condition, "2 30 * * * *");
    EXPECT_EQ(table[0].commands, (Lines{"POLL 2:240/5"}));
  }
  // The rest of a header with a quoted name follows the usual rules; an
  // unclosed quote is an ordinary word.
  auto table = readText(
      "Schedule \"x; y\"   1 2 * * * *   ; comment\n  a\nEndSchedule\n"
      "Schedule \"open 1 2 * * * *\n  b\nEndSchedule\n");
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].name, "x; y");
  EXPECT_EQ(table[0].condition, "1 2 * * * *");
  EXPECT_EQ(table[1].name, "\"open");
  EXPECT_EQ(table[1].condition, "1 2 * * * *");
}

TEST_F(EventFileTest, LongLinesAreWrittenSoThatTheReaderTakesThemBackWhole) {
  std::string name(SCHEDULE_NAME_MAX, 'n');
  std::string condition = "1 2 * * * " + std::string(conditionRoomFor(name) - 10, '*');
  std::string command(EVENT_FILE_COMMAND_MAX, 'c');
  // Longer lines come only from old files; they lose indent before text.
  std::string longer(EVENT_FILE_LINE_MAX, 'l');
  std::string ending = "EndSchedule" + std::string(EVENT_FILE_LINE_MAX, 'e');
  addSchedule(makeSchedule(name, condition, {command, longer, ending, "next"}));
  ASSERT_TRUE(writeEventFile(dir / "long.cfg"));
  for (const auto& line : talmir::testing::readLines(dir / "long.cfg"))
    EXPECT_LE(line.size(), EVENT_FILE_LINE_MAX);
  readEventFile(dir / "long.cfg");
  auto table = copySchedules();
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].condition, condition);
  EXPECT_EQ(table[0].commands, (Lines{command, longer, ending.substr(0, EVENT_FILE_LINE_MAX - 1), "next"}));
}

TEST_F(EventFileTest, SaveWritesBesideTheFileAndRenamesItOver) {
  writeFile(dir / "real.cfg", "old content\n");
  ASSERT_EQ(::chmod((dir / "real.cfg").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("real.cfg", (dir / "link.cfg").c_str()), 0);
  addSchedule(makeSchedule("New", "* * * * * *", {"x"}));

  // A temporary name taken already: nothing changes.
  std::string temporary = dir / "real.cfg.new";
  ASSERT_EQ(::mkdir(temporary.c_str(), 0755), 0);
  EXPECT_FALSE(writeEventFile(dir / "link.cfg"));
  EXPECT_EQ(readFile(dir / "real.cfg"), "old content\n");
  ASSERT_EQ(::rmdir(temporary.c_str()), 0);

  ASSERT_TRUE(writeEventFile(dir / "link.cfg"));
  struct stat st;
  ASSERT_EQ(::lstat((dir / "link.cfg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  ASSERT_EQ(::stat((dir / "real.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(readFile(dir / "real.cfg").find("Schedule New * * * * * *\n  x\nEndSchedule\n"),
            std::string::npos);
  EXPECT_EQ(talmir::testing::listNames(dir.path), (Lines{"link.cfg", "real.cfg"}));

  // Something other than a regular file is never replaced.
  EXPECT_FALSE(writeEventFile(dir / "sub/"));
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
  EXPECT_FALSE(writeEventFile(dir / "sub"));
  EXPECT_TRUE(talmir::testing::listNames(dir / "sub").empty());
}

}  // namespace
}  // namespace talmir::scheduler::testing
