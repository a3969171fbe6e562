#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace talmir::platform {

namespace {

TerminalLending terminalLending;

// posix_spawn's attributes and file actions, released with the record.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup(ChildTerminal terminal, bool ownSession, const std::string& outputFile) {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
    // The child starts with default dispositions and nothing blocked, whatever
    // this program (or the thread that starts it) has set.
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGCHLD, SIGTSTP}) sigaddset(&defaults, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (ownSession) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attr, flags);
    if (terminal == ChildTerminal::NONE) {
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    if (!outputFile.empty())
      posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Starts the child; -1 when it could not be started.
pid_t spawnChild(const ChildSpec& child, ChildTerminal terminal, bool ownSession,
                 const std::string& outputFile = "") {
  if (child.argv.empty() || child.argv[0].empty()) return -1;
  std::vector<char*> argv;
  for (const auto& a : child.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  SpawnSetup setup(terminal, ownSession, outputFile);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), environ);
  return rc == 0 ? pid : -1;
}

int exitStatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return CHILD_NOT_STARTED;
}

int waitForChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return CHILD_NOT_STARTED;
  }
  return exitStatusOf(status);
}

int runChild(const ChildSpec& child, const std::string& outputFile, bool* started) {
  bool handOver = child.terminal == ChildTerminal::HANDOVER;
  if (handOver && terminalLending.lend) terminalLending.lend();
  // As system() does: while the child runs, the terminal's interrupt and quit
  // are the child's business.
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  pid_t pid = spawnChild(child, child.terminal, false, outputFile);
  int result = pid < 0 ? CHILD_NOT_STARTED : waitForChild(pid);
  if (started) *started = pid >= 0;
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  if (handOver && terminalLending.takeBack) terminalLending.takeBack();
  return result;
}

}  // namespace

void setTerminalLending(TerminalLending lending) { terminalLending = lending; }

std::vector<std::string> shellCommand(const std::string& commandText, const std::string& title) {
  return {"/bin/sh", "-c", commandText, title};
}

std::vector<std::string> interactiveShell(const std::vector<std::string>& arguments) {
  const char* shell = std::getenv("SHELL");
  std::vector<std::string> argv{shell && *shell ? shell : "/bin/sh"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

int runAndWait(const ChildSpec& child, bool* started) { return runChild(child, "", started); }

int runAndWaitInto(const ChildSpec& child, const std::string& outputFile) {
  return outputFile.empty() ? CHILD_NOT_STARTED : runChild(child, outputFile, nullptr);
}

bool startDetached(const ChildSpec& child) {
  // A detached child cannot share the screen that goes on being drawn.
  ChildTerminal terminal = child.terminal == ChildTerminal::HANDOVER ? ChildTerminal::NONE : child.terminal;
  pid_t pid = spawnChild(child, terminal, true);
  if (pid < 0) return false;
  // One small thread per running child collects its status when it ends.
  std::thread([pid] { waitForChild(pid); }).detach();
  return true;
}

}  // namespace talmir::platform
