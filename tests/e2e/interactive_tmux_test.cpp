// The whole program in a real terminal: keys through tmux, the screen read
// back, the files on disk and the log afterwards.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/test_support.h"
#include "support/tmux_session.h"

using namespace talmir::testing;

namespace {

std::string packet() { return std::string(60, '\0'); }

std::string smallConfig(const TempDir& dir) {
  return "outbound " + dir.path + "out\nlogfile " + dir.path + "talmir.log\nadress 2:450/100\n" +
         "domain 1-6 fidonet out nodelist\n";
}

// The row as shown, or "" when the screen has fewer rows.
std::string rowOf(TmuxSession& tmux, size_t index) {
  auto rows = splitLines(tmux.screen());
  return index < rows.size() ? rows[index] : "";
}

}  // namespace

TEST(InteractiveInTmux, MarksHelpMenuFlavourChangeAndExit) {
  TempDir dir;
  writeFile(dir / "talmir.cfg", smallConfig(dir));
  writeFile(dir / "out/01c20001.out", packet());
  writeFile(dir / "out/01c20002.hut", packet());
  TmuxSession tmux(dir.path);
  startTalmir(tmux, dir.path, "TERM=tmux-256color");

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

  EXPECT_EQ(endTalmir(tmux, dir.path), "0\n");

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

// The live program follows the terminal: grown, the frame and the status
// line move to the new edges; shrunk below 80 x 25 one line says so; grown
// back, the screen is whole again and the keys work.
TEST(InteractiveInTmux, ResizeLaysTheScreenOutAnew) {
  TempDir dir;
  writeFile(dir / "talmir.cfg", smallConfig(dir));
  writeFile(dir / "out/01c20001.out", packet());
  TmuxSession tmux(dir.path);
  startTalmir(tmux, dir.path, "TERM=tmux-256color");
  ASSERT_TRUE(tmux.screenContains("2:450/1")) << tmux.screen();

  tmux.tmux("resize-window -t t -x 132 -y 50");
  EXPECT_TRUE(waitUntil([&] { return rowOf(tmux, 49).find("F1:Help") != std::string::npos; }))
      << tmux.screen();
  EXPECT_EQ(rowOf(tmux, 48).substr(rowOf(tmux, 48).size() - 3), "╝");

  tmux.tmux("resize-window -t t -x 60 -y 20");
  EXPECT_TRUE(tmux.screenContains("Terminal 60x20 is too small, needs 80x25")) << tmux.screen();
  EXPECT_EQ(tmux.screen().find("2:450/1"), std::string::npos);

  tmux.tmux("resize-window -t t -x 90 -y 30");
  EXPECT_TRUE(waitUntil([&] { return rowOf(tmux, 29).find("F1:Help") != std::string::npos; }))
      << tmux.screen();
  tmux.send("Space");
  EXPECT_TRUE(tmux.screenContains("Marked:   001")) << tmux.screen();
  EXPECT_EQ(endTalmir(tmux, dir.path), "0\n");
}

// A terminal without an alternate screen keeps what was written on it: the
// program clears it on the way out, so no frame is left under the prompt.
TEST(InteractiveInTmux, PlainTerminalIsClearedOnExit) {
  TempDir dir;
  writeFile(dir / "talmir.cfg", smallConfig(dir));
  writeFile(dir / "out/01c20001.out", packet());
  TmuxSession tmux(dir.path);
  // No gpm here: ncurses' probe for it on the Linux console keeps a few
  // bytes that the leak checker of this build would count against us.
  startTalmir(tmux, dir.path, "TERM=linux NCURSES_GPM_TERMS=");
  ASSERT_TRUE(tmux.screenContains("2:450/1")) << tmux.screen();
  EXPECT_EQ(endTalmir(tmux, dir.path), "0\n");
  std::string after = tmux.screen();
  for (const char* piece : {"2:450/1", "Outbound View", "F1:Help", "Terminate", "║", "═"})
    EXPECT_EQ(after.find(piece), std::string::npos) << piece << "\n" << after;
}

// A binkd user's list shows each node's size without any setting; "verbose no"
// still turns it off for a very large outbound.
TEST(InteractiveInTmux, SizesShownUnlessVerboseNo) {
  for (const bool sizesOff : {false, true}) {
    TempDir dir;
    writeFile(dir / "talmir.cfg", smallConfig(dir) + (sizesOff ? "verbose no\n" : ""));
    writeFile(dir / "out/01c20001.out", std::string(1234, '\0'));
    TmuxSession tmux(dir.path);
    startTalmir(tmux, dir.path);
    ASSERT_TRUE(tmux.screenContains("2:450/1")) << tmux.screen();
    std::string row;
    for (const std::string& line : splitLines(tmux.screen()))
      if (line.find("2:450/1 ") != std::string::npos) row = line;
    EXPECT_EQ(row.find("1234") != std::string::npos, !sizesOff) << row;
  }
}
