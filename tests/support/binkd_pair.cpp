#include "support/binkd_pair.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_support.h"

namespace talmir::testing {

std::string findBinkd() {
  for (const char* path : {"/usr/sbin/binkd", "/usr/bin/binkd", "/usr/local/sbin/binkd"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

Listener::Listener() {
  fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), size) != 0 || listen(fd, 4) != 0) return;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  port = ntohs(a.sin_port);
}

Listener::~Listener() { close(); }

void Listener::close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool Listener::hasCaller() {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

std::pair<std::string, std::string> twoFreePorts() {
  Listener first, second;  // both open at once: never the same port
  auto text = [](const Listener& l) { return l.port > 0 ? std::to_string(l.port) : std::string(); };
  return {text(first), text(second)};
}

void Program::start(const std::vector<std::string>& args, const std::string& outputFile) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid > 0) setpgid(pid, pid);
}

bool Program::ended() {
  if (pid <= 0) return true;
  if (waitpid(pid, &status, WNOHANG) != pid) return false;
  pid = -1;
  return true;
}

void Program::stop() {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  if (!waitUntil([&] { return ended(); }, 5)) {
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
  }
}

Program::~Program() { stop(); }

std::string binkdConfig(const std::string& dir, const std::string& address, const std::string& nodes,
                        const std::string& listen, int delaySeconds) {
  std::string delay = std::to_string(delaySeconds);
  return "domain fidonet " + dir + "/outb 2\naddress " + address +
         "@fidonet\n"
         "sysname \"TALMIR test\"\nlocation \"Test\"\nsysop \"Tester\"\nnodeinfo 115200,TCP,BINKP\n" +
         listen + "inbound " + dir + "/inb\ninbound-nonsecure " + dir + "/inb\ntemp-inbound " + dir +
         "/inb\npid-file " + dir + "/binkd.pid\nlog " + dir +
         "/binkd.log\nloglevel 6\nconlog 6\nrescan-delay " + delay + "\ncall-delay " + delay + "\n" + nodes;
}

}  // namespace talmir::testing
