// The terminal backend in a real terminal: a small console program runs in a
// private tmux server, keys go in with send-keys, the screen comes back with
// capture-pane and the terminal's modes with tmux's pane flags.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "support/tmux_session.h"

namespace talmir::platform {
namespace {

using namespace std::chrono_literals;

using testing::runShell;
using testing::shellQuote;

bool waitFor(const std::function<bool()>& condition) { return testing::waitUntil(condition); }

// The pane's modes that the program must give back.
constexpr const char* MODES = "#{alternate_on} #{mouse_any_flag} #{cursor_flag} #{keypad_cursor_flag}";
constexpr const char* MODES_RUNNING = "1 1 1 1";
constexpr const char* MODES_RESTORED = "0 0 1 0";

// One tmux server of its own, 80x25, running the demo under a shell that
// records its exit code and then stays, so that the pane keeps what the demo
// left behind.
class TerminalInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access("/usr/bin/tmux", X_OK), 0) << "tmux is needed for this test";
    newServer();
    testing::writeFile(dir_ / "tmux.conf",
                       "set -g default-terminal tmux-256color\nset -g status off\n"
                       "set -g escape-time 0\n");
  }

  void TearDown() override { tmux("kill-server"); }

  // A fresh socket name: a server just killed may still hold the old one.
  void newServer() {
    static int serial = 0;
    socket_ = "talmir-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  }

  std::string tmux(const std::string& args) {
    return runShell("env -u TMUX tmux -L " + socket_ + " -f " + dir_ / "tmux.conf" + " " + args + " 2>&1");
  }

  void startDemo(const std::string& environment = "") {
    std::string demo = "env LANG=C.UTF-8 CONSOLE_DEMO_PID_FILE=" + dir_ / "pid" + " " + environment + " " +
                       CONSOLE_DEMO_BINARY;
    std::string script = demo + "; echo $? > " + dir_ / "status" + "; exec sleep 600";
    tmux("new-session -d -x 80 -y 25 -s demo " + shellQuote("sh -c " + shellQuote(script)));
  }

  void startAndWaitUntilReady(const std::string& environment = "") {
    startDemo(environment);
    ASSERT_TRUE(waitFor([&] { return screen().find("001 mouse on") != std::string::npos; })) << screen();
    ASSERT_EQ(modes(), MODES_RUNNING);
  }

  std::string screen() { return tmux("capture-pane -p -t demo"); }
  std::string screenWithColours() { return tmux("capture-pane -e -p -t demo"); }
  std::vector<std::string> lines() { return testing::splitLines(screen()); }
  std::string modes() {
    std::string out = tmux(std::string("display -p -t demo '") + MODES + "'");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  void keys(const std::string& args) { tmux("send-keys -t demo " + args); }
  bool logShows(const std::string& entry) { return screen().find(entry) != std::string::npos; }
  // The demo's exit code once it has ended.
  std::string exitStatus() {
    std::string status;
    waitFor([&] {
      status = testing::readFile(dir_ / "status");
      return !status.empty();
    });
    while (!status.empty() && status.back() == '\n') status.pop_back();
    return status;
  }
  int demoPid() { return std::stoi(testing::readFile(dir_ / "pid")); }

  testing::TempDir dir_;
  std::string socket_;
};

TEST_F(TerminalInTmux, DrawsCodePage437CharactersInTheirColours) {
  struct Case {
    const char* term;
    const char* frameAndTitle;  // frame in white, title in yellow, both on blue
  } cases[] = {
      {"tmux-256color", "\033[97m\033[44m╔══\033[93m Console demo "},
      {"screen", "\033[1m\033[44m╔══\033[33m Console demo "},  // 8 colours: bright is bold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    startAndWaitUntilReady(std::string("TERM=") + c.term);
    std::vector<std::string> rows = lines();
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(rows[1], " ╔══ Console demo ══════════════════════╗");
    EXPECT_EQ(rows[2], " ║                                      ║");
    EXPECT_EQ(rows[3], " ║ ┌─┐ ÄÖÜ ▒■♦ ↑↓                       ║");
    EXPECT_EQ(rows[6], " ╚══════════════════════════════════════╝");
    EXPECT_EQ(rows[24], "Press keys, Q quits");
    std::string coloured = screenWithColours();
    EXPECT_NE(coloured.find(c.frameAndTitle), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("\033[30m\033[47mPress keys"), std::string::npos);  // black on grey
    tmux("kill-server");
    newServer();
  }
}

TEST_F(TerminalInTmux, KeysArriveAsTheOriginalCodes) {
  startAndWaitUntilReady();
  struct Case {
    const char* key;  // as send-keys names it
    const char* logged;
  } cases[] = {
      {"Up", "key 00 48"},     {"Down", "key 00 50"},  {"Left", "key 00 4B"},  {"Right", "key 00 4D"},
      {"PPage", "key 00 49"},  {"NPage", "key 00 51"}, {"Home", "key 00 47"},  {"End", "key 00 4F"},
      {"IC", "key 00 52"},     {"DC", "key 00 53"},    {"F1", "key 00 3B"},    {"F10", "key 00 44"},
      {"F11", "key 00 85"},    {"F12", "key 00 86"},   {"Enter", "key 0D 00"}, {"Escape", "key 1B 00"},
      {"BSpace", "key 08 00"}, {"C-a", "key 01 00"},   {"M-a", "key 00 1E"},   {"M-x", "key 00 2D"},
      {"-l Ä", "key 8E 00"},   {"-l ü", "key 81 00"},  {"h", "key 68 00"},     {"Tab", "key 09 00"},
  };
  int number = 1;
  for (const Case& c : cases) {
    keys(c.key);
    char entry[64];
    std::snprintf(entry, sizeof entry, "%03d %s", ++number, c.logged);
    EXPECT_TRUE(waitFor([&] { return logShows(entry); })) << c.key << "\n" << screen();
  }
}

TEST_F(TerminalInTmux, MouseClicksAndAskedForMovementBecomeEvents) {
  startAndWaitUntilReady();
  // xterm mouse reports as tmux passes them on: press left at column 10, row
  // 5, release, press right at column 14, row 9, release.
  keys("-l " + shellQuote("\033[M +&\033[M#+&\033[M\"/*\033[M#/*"));
  EXPECT_TRUE(waitFor([&] { return logShows("002 mouse 04 5 10") && logShows("003 mouse 10 9 14"); }))
      << screen();
  keys("M");
  ASSERT_TRUE(waitFor([&] { return logShows("004 moves on"); }));
  EXPECT_EQ(tmux("display -p -t demo '#{mouse_all_flag}'"), "1\n");
  keys("-l " + shellQuote("\033[MC0!"));  // movement without a button at column 15, row 0
  EXPECT_TRUE(waitFor([&] { return logShows("005 mouse 01 0 15"); })) << screen();
}

TEST_F(TerminalInTmux, LendsTheTerminalInNormalModeAndRepaintsAfterwards) {
  startAndWaitUntilReady();
  std::string before = screen();
  keys("S");
  ASSERT_TRUE(waitFor([&] { return logShows("SUSPENDED, type a line:"); })) << screen();
  EXPECT_EQ(modes(), "0 0 1 0");
  keys("hello Enter");  // read by the program itself, with the tty's echo
  ASSERT_TRUE(waitFor([&] { return logShows("002 resumed hello"); })) << screen();
  EXPECT_EQ(modes(), MODES_RUNNING);
  EXPECT_EQ(lines()[1], " ╔══ Console demo ══════════════════════╗");
  keys("Up");  // the keypad is back in application mode
  EXPECT_TRUE(waitFor([&] { return logShows("003 key 00 48"); })) << screen();
}

// The grid takes the terminal's new size, keeping what fits, and the
// program hears of it: the demo draws its frame and status line for the size.
TEST_F(TerminalInTmux, ResizingTheTerminalResizesTheGridAndTellsTheProgram) {
  startAndWaitUntilReady();
  keys("x");
  ASSERT_TRUE(waitFor([&] { return logShows("002 key 78 00"); }));
  tmux("resize-window -t demo -x 50 -y 15");
  ASSERT_TRUE(waitFor([&] { return lines().size() == 15; }));
  EXPECT_TRUE(waitFor([&] { return lines()[14].rfind("Press keys, Q quits", 0) == 0; })) << screen();
  EXPECT_EQ(lines()[1], " ╔══ Console demo ══════════════════════╗");
  tmux("resize-window -t demo -x 100 -y 30");
  EXPECT_TRUE(waitFor([&] { return lines().size() == 30 && lines()[29].rfind("Press keys", 0) == 0; }))
      << screen();
  EXPECT_TRUE(waitFor([&] { return logShows("resized 30x100"); })) << screen();
  keys("y");
  EXPECT_TRUE(waitFor([&] { return logShows("key 79 00"); }));
}

TEST_F(TerminalInTmux, AScreenModeTheTerminalIgnoresLeavesTheGridAsItWas) {
  startAndWaitUntilReady();
  keys("R");  // tmux does not resize its panes on request
  EXPECT_TRUE(waitFor([&] { return logShows("002 mode refused 25x80"); })) << screen();
  EXPECT_EQ(tmux("display -p -t demo '#{pane_width}x#{pane_height}'"), "80x25\n");
}

TEST_F(TerminalInTmux, ATerminalWithoutMouseReportingHasNoMouse) {
  startDemo("TERM=vt100");
  EXPECT_TRUE(waitFor([&] { return logShows("001 mouse off"); })) << screen();
  EXPECT_EQ(modes(), "0 0 1 1");  // vt100 has no alternate screen
  keys("Q");
  EXPECT_EQ(exitStatus(), "0");
  EXPECT_EQ(modes(), MODES_RESTORED);
}

TEST_F(TerminalInTmux, QuittingGivesTheTerminalBack) {
  startAndWaitUntilReady();
  keys("Q");
  EXPECT_EQ(exitStatus(), "0");
  EXPECT_EQ(modes(), MODES_RESTORED);
  EXPECT_TRUE(logShows("demo ended"));
  EXPECT_FALSE(logShows("Console demo"));  // the screen from before the start is back
}

TEST_F(TerminalInTmux, TerminationSignalsGiveTheTerminalBack) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    startAndWaitUntilReady();
    kill(demoPid(), sig);
    EXPECT_EQ(exitStatus(), std::to_string(128 + sig));
    EXPECT_EQ(modes(), MODES_RESTORED);
    EXPECT_FALSE(logShows("Console demo"));
    tmux("kill-server");
    newServer();
    testing::writeFile(dir_ / "status", "");
  }
}

// A terminal grown while the program runs: neither the way out of a signal
// nor the normal one leaves any of the program's screen on the shell's screen.
TEST_F(TerminalInTmux, LeavingAfterTheTerminalGrewLeavesTheShellScreenClean) {
  for (bool bySignal : {true, false}) {
    SCOPED_TRACE(bySignal ? "signal" : "quit");
    startAndWaitUntilReady();
    tmux("resize-window -t demo -x 100 -y 35");
    ASSERT_TRUE(waitFor([&] { return lines().size() == 35; }));
    keys("x");
    ASSERT_TRUE(waitFor([&] { return logShows("key 78 00"); }));
    if (bySignal) {
      kill(demoPid(), SIGTERM);
      EXPECT_EQ(exitStatus(), std::to_string(128 + SIGTERM));
    } else {
      keys("Q");
      EXPECT_EQ(exitStatus(), "0");
    }
    EXPECT_EQ(modes(), MODES_RESTORED);
    std::string shell = screen();
    EXPECT_EQ(shell.find("║"), std::string::npos) << shell;
    EXPECT_EQ(shell.find("key 78"), std::string::npos) << shell;
    EXPECT_EQ(shell.find("mouse on"), std::string::npos) << shell;
    tmux("kill-server");
    newServer();
    testing::writeFile(dir_ / "status", "");
  }
}

TEST_F(TerminalInTmux, AnUnknownTerminalTypeIsReportedAndLeavesTheTerminalAlone) {
  startDemo("TERM=no-such-terminal");
  EXPECT_EQ(exitStatus(), "2");
  EXPECT_TRUE(logShows("console_demo: unknown terminal type \"no-such-terminal\" (TERM)")) << screen();
  EXPECT_EQ(modes(), MODES_RESTORED);
}

TEST(TerminalWithoutTty, StartingWithoutATerminalSaysSoInOneLine) {
  testing::TempDir dir;
  std::string command =
      std::string(CONSOLE_DEMO_BINARY) + " </dev/null >" + dir / "out" + " 2>" + dir / "err";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(testing::readFile(dir / "err"), "console_demo: standard input and output must be a terminal\n");
  EXPECT_EQ(testing::readFile(dir / "out"), "");
}

}  // namespace
}  // namespace talmir::platform
