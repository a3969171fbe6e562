// The status_feed test program (tests/monitor/tools) as a mailer's status
// pipe: it listens on a Unix-domain socket and plays a script to the client.
#pragma once

#include <sys/types.h>

#include <string>

namespace talmir::testing {

class FeedServer {
 public:
  // Starts `binary` on `socketPath` with the script lines in `script`.
  FeedServer(const std::string& binary, const std::string& socketPath, const std::string& script,
             bool packets = false);
  ~FeedServer();
  FeedServer(const FeedServer&) = delete;
  FeedServer& operator=(const FeedServer&) = delete;

  // Waits until it listens, or until `count` clients have connected so far.
  bool waitListening(int seconds = 10);
  bool waitClients(int count, int seconds = 10);
  // Kills it; the socket file stays behind, as after a crashed mailer.
  void kill();

 private:
  pid_t pid_ = -1;
  std::string output_;
  int countOutput(const std::string& word);
};

}  // namespace talmir::testing
