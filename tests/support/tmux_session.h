// A private tmux server for tests of programs in a real terminal: start a
// command in a pane of a fixed size, type keys, read the screen back.
#pragma once

#include <string>

#include "support/test_support.h"

namespace talmir::testing {

std::string shellQuote(const std::string& text);
// Runs a shell command line; answers what it wrote on standard output.
std::string runShell(const std::string& command);

class TmuxSession {
 public:
  // `workDir` holds the server's configuration; the server dies with the object.
  TmuxSession(const std::string& workDir, int cols = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Runs a shell command line in a new pane; the pane stays after it ends.
  void start(const std::string& commandLine);
  // tmux key names or literal text (send-keys -l when `literal`).
  void send(const std::string& keys, bool literal = false);
  std::string screen();
  bool screenContains(const std::string& text, int seconds = 10);
  bool paneDead();
  std::string tmux(const std::string& args);

 private:
  std::string socket_;
  std::string config_;
  int cols_, rows_;
};

// Starts TALMIR in `dir` (closing "/") in a new pane, with `environment`
// before it; the shell writes its exit code to dir/exit-code.
void startTalmir(TmuxSession& tmux, const std::string& dir, const std::string& environment = "TERM=tmux-256color");
// Esc and the answer Yes; the exit code as the shell saw it ("" when the
// question or the end did not come, with the screen reported).
std::string endTalmir(TmuxSession& tmux, const std::string& dir);

}  // namespace talmir::testing
