// Stopping and continuing the whole program in a real terminal: the shell gets
// a usable terminal while TALMIR is stopped, and TALMIR gets its screen and
// keys back when it continues.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>

#include "support/test_support.h"
#include "support/tmux_session.h"

using namespace talmir::testing;

namespace {

std::string smallConfig(const TempDir& dir) {
  return "outbound " + dir.path + "out\nlogfile " + dir.path + "talmir.log\nadress 2:450/100\n" +
         "domain 1-6 fidonet out nodelist\n";
}

// TALMIR under `sh`, which writes the pid TALMIR keeps and then becomes it.
std::string talmirCommand() {
  return "sh -c " + shellQuote("echo $$ > talmir.pid; exec env TERM=tmux-256color LANG=C.UTF-8 " +
                               shellQuote(TALMIR_BINARY));
}

pid_t talmirPid(const TempDir& dir) {
  if (!waitUntil([&] { return fileExists(dir / "talmir.pid"); })) return 0;
  return static_cast<pid_t>(std::stol(readFile(dir / "talmir.pid")));
}

bool hasLine(TmuxSession& tmux, const std::string& line) {
  return waitUntil([&] {
    auto rows = splitLines(tmux.screen());
    return std::find(rows.begin(), rows.end(), line) != rows.end();
  });
}

std::string alternateScreen(TmuxSession& tmux) { return tmux.tmux("display -p -t t '#{alternate_on}'"); }

void setUpOutbound(const TempDir& dir) {
  writeFile(dir / "talmir.cfg", smallConfig(dir));
  writeFile(dir / "out/01c20001.out", std::string(60, '\0'));
}

// Back in TALMIR: the list drawn anew, the terminal in TALMIR's modes (a
// function key is taken as a key, not echoed as text) and a key obeyed.
void expectTalmirBack(TmuxSession& tmux) {
  EXPECT_TRUE(tmux.screenContains("Outbound View")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("2:450/1")) << tmux.screen();
  tmux.send("F1");
  EXPECT_TRUE(tmux.screenContains("gives you this help screen")) << tmux.screen();
  EXPECT_EQ(tmux.screen().find("^["), std::string::npos) << tmux.screen();
  tmux.send("Escape");
  EXPECT_TRUE(waitUntil([&] { return tmux.screen().find("help screen") == std::string::npos; }));
}

}  // namespace

// Under a shell with job control: the suspend key and a TSTP sent from
// outside both hand the terminal to the shell, and `fg` brings TALMIR back.
TEST(SuspendInTmux, StoppedTalmirLeavesAUsableShellAndFgBringsItBack) {
  struct Case {
    const char* name;
    bool byKey;
  };
  for (Case c : {Case{"suspend key", true}, Case{"kill -TSTP", false}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    setUpOutbound(dir);
    TmuxSession tmux(dir.path);
    tmux.start("cd " + shellQuote(dir.path) + " && PS1='$ ' exec bash --norc --noprofile -i");
    ASSERT_TRUE(tmux.screenContains("$")) << tmux.screen();
    tmux.send(talmirCommand(), true);
    tmux.send("Enter");
    ASSERT_TRUE(tmux.screenContains("2:450/1")) << tmux.screen();
    pid_t pid = talmirPid(dir);
    ASSERT_GT(pid, 0);

    if (c.byKey)
      tmux.send("C-z");
    else
      kill(pid, SIGTSTP);
    ASSERT_TRUE(tmux.screenContains("Stopped")) << tmux.screen();
    EXPECT_EQ(alternateScreen(tmux), "0\n");
    EXPECT_EQ(tmux.screen().find("Outbound View"), std::string::npos) << tmux.screen();

    tmux.send("echo ok", true);
    tmux.send("Enter");
    EXPECT_TRUE(hasLine(tmux, "ok")) << tmux.screen();
    EXPECT_EQ(tmux.screen().find("^["), std::string::npos) << tmux.screen();

    tmux.send("fg", true);
    tmux.send("Enter");
    expectTalmirBack(tmux);

    tmux.send("Escape");
    ASSERT_TRUE(tmux.screenContains("Terminate TALMIR ?")) << tmux.screen();
    tmux.send("Enter");
    EXPECT_TRUE(waitUntil([&] { return kill(pid, 0) != 0; })) << tmux.screen();
  }
}

// Without a shell in between: TSTP stops it with the terminal given back,
// CONT continues it with the screen and keys as before.
TEST(SuspendInTmux, TstpAndContWithoutAShell) {
  TempDir dir;
  setUpOutbound(dir);
  TmuxSession tmux(dir.path);
  tmux.start("cd " + shellQuote(dir.path) + " && " + talmirCommand() + "; echo $? > exit-code");
  ASSERT_TRUE(tmux.screenContains("2:450/1")) << tmux.screen();
  pid_t pid = talmirPid(dir);
  ASSERT_GT(pid, 0);

  kill(pid, SIGTSTP);
  ASSERT_TRUE(waitUntil([&] {
    return readFile("/proc/" + std::to_string(pid) + "/stat").find(") T ") != std::string::npos;
  }));
  EXPECT_EQ(alternateScreen(tmux), "0\n") << tmux.screen();
  // Meanwhile someone else uses the terminal: its modes and screen are theirs.
  std::string tty = tmux.tmux("display -p -t t '#{pane_tty}'");
  tty.pop_back();
  runShell("stty sane < " + tty + "; printf 'somebody else\\n' > " + tty);
  ASSERT_TRUE(tmux.screenContains("somebody else")) << tmux.screen();

  kill(pid, SIGCONT);
  EXPECT_TRUE(waitUntil([&] { return tmux.screen().find("somebody else") == std::string::npos; }))
      << tmux.screen();
  expectTalmirBack(tmux);
  EXPECT_EQ(endTalmir(tmux, dir.path), "0\n");
}
