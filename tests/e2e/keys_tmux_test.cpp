// Keys of the whole program in a real terminal: what typed characters,
// control keys and the help key do on the main list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "support/test_support.h"
#include "support/tmux_session.h"

using namespace talmir::testing;

namespace {

std::string packet() { return std::string(60, '\0'); }

// Three nodes, the one asked for not first; a macro that would poll two more.
void writeSetup(const TempDir& dir) {
  writeFile(dir / "talmir.cfg", "outbound " + dir.path + "out\nlogfile " + dir.path + "talmir.log\n" +
                                    "adress 2:450/100\ndomain 1-6 fidonet out nodelist\n" +
                                    "Macro hubs, Poll the hubs\nPOLL 2:450/18 c\nPOLL 2:450/19 c\nendmacro\n");
  writeFile(dir / "out/01c20002.out", packet());
  writeFile(dir / "out/01c20001.out", packet());
  writeFile(dir / "out/01c20009.out", packet());
}

// The screen row holding `text`, or "" without one.
std::string rowWith(TmuxSession& tmux, const std::string& text) {
  for (const std::string& row : splitLines(tmux.screen()))
    if (row.find(text) != std::string::npos) return row;
  return "";
}

// The mail files of a directory, without the program's work directory.
std::vector<std::string> mailIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& name : listNames(dir))
    if (name != ".talmir") names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Typed one key at a time, an address moves the bar there and runs nothing:
// no menu, no macro, no poll.
TEST(KeysInTmux, TypedAddressGoesToItsRowAndRunsNothing) {
  TempDir dir;
  writeSetup(dir);
  TmuxSession tmux(dir.path);
  startTalmir(tmux, dir.path);
  ASSERT_TRUE(tmux.screenContains("2:450/9")) << tmux.screen();
  tmux.send("M-m");
  ASSERT_TRUE(tmux.screenContains("hubs")) << tmux.screen();  // the macro is there, on Alt-M
  tmux.send("Escape");
  ASSERT_TRUE(waitUntil([&] { return rowWith(tmux, "hubs").empty(); })) << tmux.screen();

  for (char ch : std::string("2:450/1")) {
    tmux.send(std::string(1, ch), true);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
  }
  EXPECT_TRUE(tmux.screenContains("Go to")) << tmux.screen();
  tmux.send("Enter");
  EXPECT_TRUE(waitUntil([&] { return rowWith(tmux, "Go to").empty(); })) << tmux.screen();

  // The bar is on 2:450/1: Space marks that row; the macro did not run.
  tmux.send("Space");
  EXPECT_TRUE(tmux.screenContains("Marked:   001")) << tmux.screen();
  EXPECT_NE(rowWith(tmux, "2:450/1 ").find("\u2666"), std::string::npos) << tmux.screen();
  EXPECT_EQ(mailIn(dir / "out"), (std::vector<std::string>{"01c20001.out", "01c20002.out", "01c20009.out"}))
      << tmux.screen();
  EXPECT_EQ(rowWith(tmux, "Available Macros"), "");
  EXPECT_EQ(endTalmir(tmux, dir.path), "0\n");
}

// Another program's output over the screen goes with Ctrl-L; "?" shows the
// help as F1 does; Ctrl-C asks to end as Esc does.
TEST(KeysInTmux, RedrawHelpAndEndKeys) {
  TempDir dir;
  writeSetup(dir);
  TmuxSession tmux(dir.path);
  startTalmir(tmux, dir.path);
  ASSERT_TRUE(tmux.screenContains("2:450/9")) << tmux.screen();
  std::string tty = tmux.tmux("display -p -t t '#{pane_tty}'");
  tty.erase(tty.find_last_not_of("\n") + 1);
  std::ofstream(tty) << "\033[12;20HWALL MESSAGE FROM ROOT" << std::flush;
  ASSERT_TRUE(tmux.screenContains("WALL MESSAGE")) << tmux.screen();
  tmux.send("C-l");
  EXPECT_TRUE(waitUntil([&] { return rowWith(tmux, "WALL MESSAGE").empty(); })) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("2:450/9"));

  tmux.send("?", true);
  EXPECT_TRUE(tmux.screenContains("gives you this help screen")) << tmux.screen();
  tmux.send("Escape");
  EXPECT_TRUE(waitUntil([&] { return rowWith(tmux, "help screen").empty(); })) << tmux.screen();

  tmux.send("C-c");
  EXPECT_TRUE(tmux.screenContains("Terminate TALMIR ?")) << tmux.screen();
  tmux.send("Escape");
  EXPECT_TRUE(waitUntil([&] { return rowWith(tmux, "Terminate").empty(); })) << tmux.screen();
  EXPECT_EQ(endTalmir(tmux, dir.path), "0\n");
}
