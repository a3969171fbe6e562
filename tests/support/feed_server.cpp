#include "support/feed_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/test_support.h"

namespace talmir::testing {

FeedServer::FeedServer(const std::string& binary, const std::string& socketPath, const std::string& script,
                       bool packets)
    : output_(socketPath + ".out") {
  const std::string scriptFile = socketPath + ".script";
  writeFile(scriptFile, script);
  writeFile(output_, "");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    int out = open(output_.c_str(), O_WRONLY | O_TRUNC);
    dup2(out, 1);
    execl(binary.c_str(), binary.c_str(), socketPath.c_str(), scriptFile.c_str(),
          packets ? "seqpacket" : nullptr, nullptr);
    _exit(98);
  }
}

FeedServer::~FeedServer() { kill(); }

int FeedServer::countOutput(const std::string& word) {
  int count = 0;
  for (const auto& line : readLines(output_)) count += line == word;
  return count;
}

bool FeedServer::waitListening(int seconds) {
  return waitUntil([&] { return countOutput("listening") > 0; }, seconds);
}

bool FeedServer::waitClients(int count, int seconds) {
  return waitUntil([&] { return countOutput("client") >= count; }, seconds);
}

void FeedServer::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace talmir::testing
