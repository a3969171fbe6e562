// Real binkd processes for the end-to-end tests, on 127.0.0.1: where binkd
// is, a port the system chose, a program in a process group of its own that
// is stopped by its id, and a configuration for one side.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace talmir::testing {

// "" when binkd is not installed.
std::string findBinkd();

// A listening socket on 127.0.0.1 with a port the system chose.
struct Listener {
  int fd = -1;
  int port = 0;
  Listener();
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  void close();
  bool hasCaller();
};

// Two different ports on 127.0.0.1 that the system chose and that are free
// again, as text, for two binkd to listen on; "" for one that could not be had.
std::pair<std::string, std::string> twoFreePorts();

// A program in a process group of its own, its output in a file; stopped
// with its whole group.
struct Program {
  pid_t pid = -1;
  int status = -1;
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();
  void start(const std::vector<std::string>& args, const std::string& outputFile);
  bool ended();
  void stop();
};

// binkd's configuration for the side whose directory is `dir` (with outb/
// and inb/ in it), its log in dir/binkd.log.
std::string binkdConfig(const std::string& dir, const std::string& address, const std::string& nodes,
                        const std::string& listen, int delaySeconds = 1);

}  // namespace talmir::testing
