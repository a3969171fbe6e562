// The event manager in a real terminal: a schedule created in the editor,
// saved, and found in the event file.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "support/tmux_session.h"

using namespace talmir::testing;

TEST(EventManagerInTmux, ScheduleCreatedInTheEditorIsSavedToTheEventFile) {
  TempDir dir;
  writeFile(dir / "talmir.cfg", "outbound " + dir.path + "out\nlogfile " + dir.path +
                                    "talmir.log\nadress 2:450/100\ndomain 1-6 fidonet out nodelist\n"
                                    "Eventfile " +
                                    dir.path + "events.cfg\n");
  // A year long gone: it never fires while the test runs.
  writeFile(dir / "events.cfg", "Schedule Heartbeat 0 0 * * * 99\n  POLL 2:450/7 C\nEndSchedule\n");
  TmuxSession tmux(dir.path);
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
