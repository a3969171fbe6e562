#include "terminal/terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/exit_guard.h"

namespace talmir::platform::detail {
namespace {

constexpr int kTerminating[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
constexpr int kNotifying[] = {SIGWINCH, SIGTSTP, SIGCONT};

// Read by the handlers: written only while no handler is installed.
char gReset[512];
size_t gResetLength = 0;
int gTtyFd = -1;
int gWakeFd = -1;
termios gShellModes;
volatile sig_atomic_t gInstalled = 0;

struct sigaction gPrevious[NSIG];

void writeAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void onTerminate(int sig) {
  // A change of a node's files finishes first; the signal comes back at its end.
  if (platform::detail::deferTermination(sig)) {
    struct sigaction again;
    std::memset(&again, 0, sizeof again);
    again.sa_handler = onTerminate;
    again.sa_flags = SA_RESETHAND;
    sigemptyset(&again.sa_mask);
    sigaction(sig, &again, nullptr);
    return;
  }
  platform::detail::removeGuardedPathsInSignal();
  if (gInstalled) {
    gInstalled = 0;
    writeAll(gTtyFd, gReset, gResetLength);
    tcsetattr(gTtyFd, TCSANOW, &gShellModes);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void onNotify(int sig) {
  int saved = errno;
  if (sig == SIGWINCH) terminalSignalFlags().resized = true;
  if (sig == SIGTSTP) terminalSignalFlags().stopRequested = true;
  if (sig == SIGCONT) terminalSignalFlags().continued = true;
  char byte = 's';
  if (gWakeFd >= 0) (void)!write(gWakeFd, &byte, 1);
  errno = saved;
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, &gPrevious[sig]);
}

}  // namespace

TerminalSignalFlags& terminalSignalFlags() {
  static TerminalSignalFlags flags;
  return flags;
}

void installTerminalSignals(int wakeFd) {
  gInstalled = 0;
  gWakeFd = wakeFd;
  for (int sig : kTerminating) {
    // A crash handler installed before us (a sanitizer's) keeps the signal.
    struct sigaction current;
    sigaction(sig, nullptr, &current);
    if (sig == SIGABRT && current.sa_handler != SIG_DFL) continue;
    install(sig, onTerminate, SA_RESETHAND);
  }
  for (int sig : kNotifying) install(sig, onNotify, SA_RESTART);
}

void armTerminalReset(int ttyFd, const termios& shellModes, const std::string& reset) {
  gInstalled = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gResetLength = std::min(reset.size(), sizeof gReset);
  std::memcpy(gReset, reset.data(), gResetLength);
  gTtyFd = ttyFd;
  gShellModes = shellModes;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gInstalled = 1;
}

void removeTerminalSignals() {
  gInstalled = 0;
  for (int sig : kTerminating) {
    struct sigaction current;
    sigaction(sig, nullptr, &current);
    if (current.sa_handler == onTerminate) sigaction(sig, &gPrevious[sig], nullptr);
  }
  for (int sig : kNotifying) sigaction(sig, &gPrevious[sig], nullptr);
  gWakeFd = -1;
}

}  // namespace talmir::platform::detail
