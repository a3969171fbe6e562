#include "support/hangup_counter.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_support.h"

namespace talmir::testing {

HangupCounter::HangupCounter(const std::string& file) : noteFile(file) {
  std::string script =
      "trap 'echo hup >> " + file + "' HUP; echo ready > " + file + ".ready; while :; do sleep 0.05; done";
  pid = fork();
  if (pid == 0) {
    // The test program may block signals in the thread that forks.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGHUP, SIG_DFL);
    execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  waitUntil([this] { return fileExists(noteFile + ".ready"); }, 5);
}

HangupCounter::~HangupCounter() {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

int HangupCounter::count() const {
  std::string text = readFile(noteFile);
  int n = 0;
  for (size_t pos = text.find("hup"); pos != std::string::npos; pos = text.find("hup", pos + 1)) ++n;
  return n;
}

void HangupCounter::writePidFile(const std::string& pidFile) const {
  writeFile(pidFile, std::to_string(pid) + "\n");
}

}  // namespace talmir::testing
