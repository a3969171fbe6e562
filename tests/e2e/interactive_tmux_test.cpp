// The whole program in a real terminal: keys through tmux, the screen read
// back, the files on disk and the log afterwards.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/test_support.h"
#include "support/tmux_session.h"

using namespace talmir::testing;

namespace {

std::string packet() { return std::string(60, '\0'); }

}  // namespace

TEST(InteractiveInTmux, MarksHelpMenuFlavourChangeAndExit) {
  TempDir dir;
  writeFile(dir / "talmir.cfg", "outbound " + dir.path + "out\nlogfile " + dir.path +
                                    "talmir.log\nadress 2:450/100\ndomain 1-6 fidonet out nodelist\n");
  writeFile(dir / "out/01c20001.out", packet());
  writeFile(dir / "out/01c20002.hut", packet());
  TmuxSession tmux(dir.path);
  tmux.start("cd " + shellQuote(dir.path) + " && TERM=tmux-256color LANG=C.UTF-8 " +
             shellQuote(TALMIR_BINARY) + "; echo $? > exit-code");

  ASSERT_TRUE(tmux.screenContains("2:450/2")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("Outbound View"));
  EXPECT_TRUE(tmux.screenContains("Nodes  :      2"));

  tmux.send("Space");
  EXPECT_TRUE(tmux.screenContains("Marked:   001")) << tmux.screen();
  tmux.send("Space");
  EXPECT_TRUE(tmux.screenContains("Marked:   000")) << tmux.screen();

  tmux.send("F1");
  EXPECT_TRUE(tmux.screenContains("gives you this help screen")) << tmux.screen();
  tmux.send("Escape");
  EXPECT_TRUE(waitUntil([&] { return tmux.screen().find("help screen") == std::string::npos; }));

  tmux.send("F10");
  EXPECT_TRUE(tmux.screenContains("Create Poll for node")) << tmux.screen();
  tmux.send("Escape");

  tmux.send("Enter");
  EXPECT_TRUE(tmux.screenContains("Change Mail to Crash")) << tmux.screen();
  tmux.send("c", true);
  EXPECT_TRUE(tmux.screenContains("Change all mail for this node to Crash ?")) << tmux.screen();
  tmux.send("Enter");
  EXPECT_TRUE(waitUntil([&] { return fileExists(dir / "out/01c20001.cut"); })) << tmux.screen();
  EXPECT_FALSE(fileExists(dir / "out/01c20001.out"));

  tmux.send("Escape");
  EXPECT_TRUE(tmux.screenContains("Terminate TALMIR ?")) << tmux.screen();
  tmux.send("Enter");
  ASSERT_TRUE(waitUntil([&] { return fileExists(dir / "exit-code"); })) << tmux.screen();
  EXPECT_EQ(readFile(dir / "exit-code"), "0\n");

  auto lines = readLines(dir / "talmir.log");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(stripLogTime(lines.front()), "- BEGIN: (auto_mode)");
  EXPECT_EQ(stripLogTime(lines.back()), "- End (rc = 0)");
}

TEST(InteractiveInTmux, NoTerminalIsOneClearLine) {
  TempDir dir;
  writeFile(dir / "talmir.cfg", "outbound " + dir.path + "out\nlogfile " + dir.path + "talmir.log\n");
  auto r = runTalmir({}, dir.path);  // standard input is /dev/null
  EXPECT_NE(r.exitCode, 0);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.out, "");
}
