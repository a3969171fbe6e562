// The event manager in a real terminal: a schedule created in the editor,
// saved, and found in the event file.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/test_support.h"
#include "support/tmux_session.h"

using namespace talmir::testing;

namespace {

// TALMIR started on an event file of one schedule, with the editor of a new
// schedule open.
void openNewSchedule(const TempDir& dir, TmuxSession& tmux) {
  writeFile(dir / "talmir.cfg", "outbound " + dir.path + "out\nlogfile " + dir.path +
                                    "talmir.log\nadress 2:450/100\ndomain 1-6 fidonet out nodelist\n"
                                    "Eventfile " +
                                    dir.path + "events.cfg\n");
  // A year long gone: it never fires while the test runs.
  writeFile(dir / "events.cfg", "Schedule Heartbeat 0 0 * * * 99\n  POLL 2:450/7 C\nEndSchedule\n");
  startTalmir(tmux, dir.path);
  ASSERT_TRUE(tmux.screenContains("Outbound View")) << tmux.screen();
  tmux.send("F10");
  ASSERT_TRUE(tmux.screenContains("Event Manager")) << tmux.screen();
  tmux.send("m", true);
  ASSERT_TRUE(tmux.screenContains("Heartbeat       0 0 * * * 99")) << tmux.screen();
  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("Create new Event")) << tmux.screen();
  tmux.send("n", true);
  ASSERT_TRUE(tmux.screenContains("Edit Schedule:")) << tmux.screen();
}

}  // namespace

TEST(EventManagerInTmux, ScheduleCreatedInTheEditorIsSavedToTheEventFile) {
  TempDir dir;
  TmuxSession tmux(dir.path);
  openNewSchedule(dir, tmux);
  if (HasFatalFailure()) return;
  tmux.send("Night poll", true);
  tmux.send("Enter");
  tmux.send("2 30 * * * *", true);
  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("Edit commands, F1:delete line")) << tmux.screen();
  tmux.send("POLL 2:450/9 C", true);
  tmux.send("F2");
  ASSERT_TRUE(tmux.screenContains("Make this Schedule:")) << tmux.screen();
  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("Night poll      2 30 * * * *")) << tmux.screen();

  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("Save Events")) << tmux.screen();
  tmux.send("s", true);
  ASSERT_TRUE(tmux.screenContains("Save Schedules to file")) << tmux.screen();
  tmux.send("Enter");
  tmux.send("Enter");
  EXPECT_TRUE(waitUntil([&] {
    return readFile(dir / "events.cfg")
               .find("Schedule \"Night poll\" 2 30 * * * *\n  POLL 2:450/9 C\nEndSchedule\n") !=
           std::string::npos;
  })) << readFile(dir / "events.cfg");
  EXPECT_NE(readFile(dir / "events.cfg").find("Schedule Heartbeat 0 0 * * * 99\n  POLL 2:450/7 C\n"),
            std::string::npos);

  tmux.send("Escape");
  EXPECT_TRUE(waitUntil([&] { return tmux.screen().find("Schedules") == std::string::npos; }))
      << tmux.screen();
  EXPECT_EQ(endTalmir(tmux, dir.path), "0\n");
}

// A block pasted with the terminal's bracketed paste: its lines fill the name
// and condition fields and become command lines in the editor; in a field
// with buttons its line ends press none of them.
TEST(EventManagerInTmux, PastedBlockFillsTheFieldsAndTheEditorAndPressesNoButton) {
  TempDir dir;
  TmuxSession tmux(dir.path);
  auto paste = [&tmux](const std::string& text) {
    tmux.tmux("set-buffer -b talmir -- " + shellQuote(text));
    tmux.tmux("paste-buffer -p -d -b talmir -t t");
  };
  openNewSchedule(dir, tmux);
  if (HasFatalFailure()) return;

  paste("Pasted\n2 30 * * * *\nPOLL 2:450/9 C\nPOLL 2:450/8 C");
  ASSERT_TRUE(tmux.screenContains("POLL 2:450/8 C")) << tmux.screen();
  tmux.send("F2");
  ASSERT_TRUE(tmux.screenContains("Make this Schedule:")) << tmux.screen();
  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("Pasted          2 30 * * * *")) << tmux.screen();

  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("Save Events")) << tmux.screen();
  tmux.send("s", true);
  ASSERT_TRUE(tmux.screenContains("Save Schedules to file")) << tmux.screen();
  paste("\nzz\n\n");  // ends the field; the rest reaches no button
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_TRUE(tmux.screenContains("Save Schedules to file", 1)) << tmux.screen();
  EXPECT_EQ(readFile(dir / "events.cfg").find("Pasted"), std::string::npos);
  tmux.send("Enter");
  EXPECT_TRUE(waitUntil([&] {
    return readFile(dir / "events.cfg")
               .find("Schedule Pasted 2 30 * * * *\n  POLL 2:450/9 C\n  POLL 2:450/8 C\nEndSchedule\n") !=
           std::string::npos;
  })) << readFile(dir / "events.cfg");
  tmux.send("Escape");
  EXPECT_TRUE(waitUntil([&] { return tmux.screen().find("Schedules") == std::string::npos; })) << tmux.screen();
  EXPECT_EQ(endTalmir(tmux, dir.path), "0\n");
}
