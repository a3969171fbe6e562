#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "terminal/console.h"

namespace talmir::platform {
namespace {

using testing::TempDir;
using testing::readFile;

ChildSpec shell(const std::string& text, ChildTerminal terminal = ChildTerminal::INHERIT) {
  return ChildSpec{shellCommand(text, "TALMIR-test"), terminal};
}

// Polls `done` for up to five seconds.
template <typename F>
bool eventually(F done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

TEST(ProcessTest, WaitedChildAnswersItsExitStatus) {
  struct Case {
    const char* command;
    int status;
  } cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"kill -TERM $$", 128 + SIGTERM},
      {"no-such-program-here", 127},  // the shell's own answer
  };
  for (const auto& c : cases) {
    bool started = false;
    EXPECT_EQ(runAndWait(shell(c.command, ChildTerminal::NONE), &started), c.status) << c.command;
    EXPECT_TRUE(started) << c.command;
  }
}

TEST(ProcessTest, ProgramThatCannotStartAnswers127AtOnce) {
  bool started = true;
  ChildSpec child{{"/nonexistent/program"}, ChildTerminal::NONE};
  EXPECT_EQ(runAndWait(child, &started), CHILD_NOT_STARTED);
  EXPECT_FALSE(started);
  EXPECT_FALSE(startDetached(child));
  EXPECT_EQ(runAndWait(ChildSpec{{}, ChildTerminal::NONE}), CHILD_NOT_STARTED);
}

TEST(ProcessTest, ShellGetsTheTextAndTheTitleAsItsName) {
  TempDir dir;
  std::string out = dir / "out";
  EXPECT_EQ(runAndWait(shell("echo \"$0\" 'a  b' > " + out)), 0);
  EXPECT_EQ(readFile(out), "TALMIR-test a  b\n");
}

TEST(ProcessTest, TerminalModesDecideTheChildsStandardStreams) {
  TempDir dir;
  std::string out = dir / "fds";
  // $$ is the shell itself, whose streams are the ones it was given.
  std::string probe = "x=$(readlink /proc/$$/fd/0 /proc/$$/fd/1); echo \"$x\" > " + out;
  runAndWait(shell(probe, ChildTerminal::NONE));
  EXPECT_EQ(readFile(out), "/dev/null\n/dev/null\n");

  char own[256] = {};
  ssize_t n = readlink("/proc/self/fd/1", own, sizeof own - 1);
  ASSERT_GT(n, 0);
  runAndWait(shell("x=$(readlink /proc/$$/fd/1); echo \"$x\" > " + out));
  EXPECT_EQ(readFile(out), std::string(own) + "\n");
}

TEST(ProcessTest, OnlyHandoverLendsTheConsole) {
  ConsoleOptions options;
  options.backend = ConsoleBackend::Headless;
  std::string error;
  ASSERT_TRUE(initConsole(options, error)) << error;
  int before = headless::suspendCount();
  EXPECT_EQ(runAndWait(shell("exit 2", ChildTerminal::HANDOVER)), 2);
  EXPECT_EQ(headless::suspendCount(), before + 1);
  // A child that cannot start has still borrowed and given back the terminal.
  runAndWait(ChildSpec{{"/nonexistent/program"}, ChildTerminal::HANDOVER});
  EXPECT_EQ(headless::suspendCount(), before + 2);
  runAndWait(shell("true", ChildTerminal::NONE));
  runAndWait(shell("true", ChildTerminal::INHERIT));
  // A detached child never gets the terminal of a running screen.
  TempDir dir;
  ASSERT_TRUE(startDetached(shell("x=$(readlink /proc/$$/fd/1); echo \"$x\" > " + (dir / "fd"),
                                  ChildTerminal::HANDOVER)));
  ASSERT_TRUE(eventually([&] { return readFile(dir / "fd").ends_with("\n"); }));
  EXPECT_EQ(readFile(dir / "fd"), "/dev/null\n");
  EXPECT_EQ(headless::suspendCount(), before + 2);
  restoreScreen();
}

TEST(ProcessTest, InterruptDuringTheWaitReachesTheChildOnly) {
  // The child interrupts its parent (this test program) and then ends itself.
  EXPECT_EQ(runAndWait(shell("kill -INT $PPID; sleep 0.2; exit 4", ChildTerminal::NONE)), 4);
  struct sigaction now{};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // the disposition is back
}

TEST(ProcessTest, DetachedChildRunsInItsOwnSessionAndIsReaped) {
  TempDir dir;
  std::string pidFile = dir / "pid", gate = dir / "gate";
  auto begin = std::chrono::steady_clock::now();
  ASSERT_TRUE(startDetached(shell("echo $$ > " + pidFile + ".tmp; mv " + pidFile + ".tmp " + pidFile +
                                  "; while [ ! -e " + gate + " ]; do sleep 0.05; done",
                                  ChildTerminal::NONE)));
  ASSERT_TRUE(eventually([&] { return testing::fileExists(pidFile); }));
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(4));
  pid_t pid = std::atoi(readFile(pidFile).c_str());
  ASSERT_GT(pid, 0);
  EXPECT_EQ(getsid(pid), pid);  // a session of its own
  testing::writeFile(gate, "");
  // Gone from the process table: ended and collected, not a zombie.
  EXPECT_TRUE(eventually([&] { return kill(pid, 0) != 0; }));
}

TEST(ProcessTest, InteractiveShellIsTheUsersShell) {
  const char* saved = std::getenv("SHELL");
  std::string keep = saved ? saved : "";
  setenv("SHELL", "/bin/bash", 1);
  EXPECT_EQ(interactiveShell({"-l"}), (std::vector<std::string>{"/bin/bash", "-l"}));
  unsetenv("SHELL");
  EXPECT_EQ(interactiveShell({}), (std::vector<std::string>{"/bin/sh"}));
  if (saved) setenv("SHELL", keep.c_str(), 1);
}

}  // namespace
}  // namespace talmir::platform
