#include "support/tmux_session.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "support/test_support.h"

namespace talmir::testing {

std::string runShell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::string shellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

TmuxSession::TmuxSession(const std::string& workDir, int cols, int rows) : cols_(cols), rows_(rows) {
  static int serial = 0;
  socket_ = "talmir-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  config_ = workDir + "tmux-" + std::to_string(serial) + ".conf";
  writeFile(config_,
            "set -g default-terminal tmux-256color\nset -g status off\nset -g escape-time 0\n"
            "set -g remain-on-exit on\n");
}

TmuxSession::~TmuxSession() { tmux("kill-server"); }

std::string TmuxSession::tmux(const std::string& args) {
  return runShell("env -u TMUX tmux -L " + socket_ + " -f " + shellQuote(config_) + " " + args + " 2>&1");
}

void TmuxSession::start(const std::string& commandLine) {
  tmux("new-session -d -s t -x " + std::to_string(cols_) + " -y " + std::to_string(rows_) + " " +
       shellQuote(commandLine));
}

void TmuxSession::send(const std::string& keys, bool literal) {
  // Literal text goes through the shell as one word: blanks and "*" stay.
  tmux(std::string("send-keys -t t ") + (literal ? "-l " + shellQuote(keys) : keys));
}

std::string TmuxSession::screen() { return tmux("capture-pane -p -t t"); }

bool TmuxSession::screenContains(const std::string& text, int seconds) {
  return waitUntil([&] { return screen().find(text) != std::string::npos; }, seconds);
}

bool TmuxSession::paneDead() { return tmux("display-message -p -t t '#{pane_dead}'").rfind("1", 0) == 0; }

void startTalmir(TmuxSession& tmux, const std::string& dir, const std::string& environment) {
  tmux.start("cd " + shellQuote(dir) + " && " + environment + " LANG=C.UTF-8 " + shellQuote(TALMIR_BINARY) +
             "; echo $? > exit-code");
}

std::string endTalmir(TmuxSession& tmux, const std::string& dir) {
  tmux.send("Escape");
  if (!tmux.screenContains("Terminate TALMIR ?")) {
    ADD_FAILURE() << "no question to end\n" << tmux.screen();
    return "";
  }
  tmux.send("Enter");
  if (!waitUntil([&] { return fileExists(dir + "exit-code"); })) {
    ADD_FAILURE() << "TALMIR did not end\n" << tmux.screen();
    return "";
  }
  return readFile(dir + "exit-code");
}

}  // namespace talmir::testing
