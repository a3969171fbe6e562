// The session list in a real terminal: Alt-A, a row's statistics, and back.
#include <gtest/gtest.h>

#include "support/history_bytes.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

using namespace talmir::testing;

TEST(HistoryInTmux, AltAListsSessionsAndARowShowsItsStatistics) {
  TempDir dir;
  writeFile(dir / "talmir.cfg", "outbound " + dir.path + "out\nlogfile " + dir.path +
                                    "talmir.log\nadress 2:450/100\ndomain 1-6 fidonet out nodelist\n");
  writeFile(dir / "out/.keep", "");
  SessionBytes first, second;
  first.node = 16, first.timeStamp = "04 Mar 10:00:00";
  second.node = 17, second.timeStamp = "05 Mar 14:03:22", second.flags = INCOMING | SECURE;
  writeFile(dir / "TALMIR.HIS", historyFileBytes({first, second}));
  TmuxSession tmux(dir.path);
  startTalmir(tmux, dir.path);
  ASSERT_TRUE(tmux.screenContains("Outbound View")) << tmux.screen();

  tmux.send("M-a");
  ASSERT_TRUE(tmux.screenContains("Type───Date/Time")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("OUT 04 Mar 2024 10:00:00")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("Entry: 00002 / 00002")) << tmux.screen();

  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("This Session")) << tmux.screen();
  tmux.send("t", true);
  ASSERT_TRUE(tmux.screenContains("Stats for incoming session with:  2:450/17.0")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("SECURE"));

  tmux.send("Escape");
  EXPECT_TRUE(waitUntil([&] { return tmux.screen().find("Session statistics") == std::string::npos; }))
      << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("Entry: 00002 / 00002")) << tmux.screen();
  tmux.send("Escape");
  EXPECT_TRUE(waitUntil([&] { return tmux.screen().find("Date/Time") == std::string::npos; }))
      << tmux.screen();

  EXPECT_EQ(endTalmir(tmux, dir.path), "0\n");
}
