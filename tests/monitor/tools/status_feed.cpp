// A mailer's status feed for tests: listens on a Unix-domain socket and plays
// a script of status lines to the client that connects, with pauses.
//
//   status_feed SOCKET SCRIPT [seqpacket]
//
// Script lines:
//   send TEXT        TEXT and a line feed
//   raw TEXT         TEXT without a line feed
//   flood N TEXT     N times TEXT and a line feed, as fast as the client reads
//   wait MS          a pause
//   hangup           closes the connection and waits for the next client
// After the last line the connection stays open until the client leaves or
// the program is killed. "listening" and "client" go to standard output as
// they happen, so that a test can wait for them.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

int listenOn(const std::string& path, int type) {
  ::unlink(path.c_str());
  int fd = ::socket(AF_UNIX, type, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 4) != 0) {
    std::perror("status_feed: listen");
    std::exit(2);
  }
  std::printf("listening\n");
  std::fflush(stdout);
  return fd;
}

int acceptClient(int server) {
  int client = ::accept(server, nullptr, nullptr);
  if (client < 0) std::exit(3);
  std::printf("client\n");
  std::fflush(stdout);
  return client;
}

void sendAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Waits until the client closes its end (or the program is killed).
void holdOpen(int client) {
  char buffer[64];
  while (::recv(client, buffer, sizeof buffer, 0) > 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: status_feed SOCKET SCRIPT [seqpacket]\n");
    return 1;
  }
  ::signal(SIGPIPE, SIG_IGN);
  bool packets = argc > 3 && std::string(argv[3]) == "seqpacket";
  std::vector<std::string> script;
  std::ifstream in(argv[2]);
  for (std::string line; std::getline(in, line);) script.push_back(line);
  int server = listenOn(argv[1], packets ? SOCK_SEQPACKET : SOCK_STREAM);
  int client = acceptClient(server);
  for (const auto& line : script) {
    std::string word = line.substr(0, line.find(' '));
    std::string rest = line.size() > word.size() ? line.substr(word.size() + 1) : "";
    if (word == "send") {
      sendAll(client, rest + (packets ? "" : "\n"));
    } else if (word == "raw") {
      sendAll(client, rest);
    } else if (word == "flood") {
      long count = std::strtol(rest.c_str(), nullptr, 10);
      std::string text = rest.substr(rest.find(' ') + 1) + "\n";
      for (long i = 0; i < count; ++i) sendAll(client, text);
    } else if (word == "wait") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(rest.c_str())));
    } else if (word == "hangup") {
      ::close(client);
      client = acceptClient(server);
    }
  }
  holdOpen(client);
  return 0;
}
