// TALMIR and a real binkd on one outbound: what TALMIR writes, binkd sends,
// and a node TALMIR marked busy is not called. Two binkd run on 127.0.0.1:
// side A (2:450/16, TALMIR's system) calls, side B (2:450/17) answers.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "config/settings.h"
#include "core/app_state.h"
#include "outbound/flags.h"
#include "outbound/polls.h"
#include "support/test_support.h"

namespace talmir::testing {
namespace {

namespace fs = std::filesystem;

std::string findBinkd() {
  for (const char* path : {"/usr/sbin/binkd", "/usr/bin/binkd", "/usr/local/sbin/binkd"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

// A listening socket on 127.0.0.1 with a port the system chose.
struct Listener {
  int fd = -1;
  int port = 0;
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), size) != 0 || listen(fd, 4) != 0) return;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    port = ntohs(a.sin_port);
  }
  ~Listener() { close(); }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  bool hasCaller() {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }
};

// A program in a process group of its own, its output in a file; stopped
// with its whole group.
struct Program {
  pid_t pid = -1;
  int status = -1;

  void start(const std::vector<std::string>& args, const std::string& outputFile) {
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
  bool ended() {
    if (pid <= 0) return true;
    if (waitpid(pid, &status, WNOHANG) != pid) return false;
    pid = -1;
    return true;
  }
  void stop() {
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    if (!waitUntil([&] { return ended(); }, 5)) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      pid = -1;
    }
  }
  ~Program() { stop(); }
};

class BinkdInteropTest : public ::testing::Test {
 protected:
  TempDir root;
  std::string binkd = findBinkd();
  std::string aOut, bInbound;

  void SetUp() override {
    aOut = root / "a/outb/";
    bInbound = root / "b/inb/";
    for (auto dir : {"a/outb", "a/inb", "b/outb", "b/inb", "talmir"}) fs::create_directories(root / dir);
  }

  std::string binkdConfig(const std::string& side, const std::string& address, const std::string& nodes,
                          const std::string& listen) {
    std::string dir = root / side;
    return "domain fidonet " + dir +
           "/outb 2\n"
           "address " +
           address +
           "@fidonet\n"
           "sysname \"TALMIR test " +
           side +
           "\"\nlocation \"Test\"\nsysop \"Tester\"\n"
           "nodeinfo 115200,TCP,BINKP\n" +
           listen + "inbound " + dir + "/inb\ninbound-nonsecure " + dir + "/inb\ntemp-inbound " + dir +
           "/inb\n"
           "pid-file " +
           dir + "/binkd.pid\nlog " + dir +
           "/binkd.log\nloglevel 6\nconlog 6\n"
           "rescan-delay 1\ncall-delay 1\n" +
           nodes;
  }
};

TEST_F(BinkdInteropTest, BinkdSendsWhatTalmirQueuedAndSkipsTheBusyNode) {
  ASSERT_FALSE(binkd.empty()) << "binkd is not installed (scripts/install-deps.sh installs it)";
  Listener portOfB, portOfBusyNode;
  ASSERT_GT(portOfB.port, 0);
  ASSERT_GT(portOfBusyNode.port, 0);
  int bPort = portOfB.port;
  portOfB.close();  // B listens there itself; the busy node's port stays ours, to see any call

  writeFile(root / "a.cfg", binkdConfig("a", "2:450/16",
                                        "node 2:450/17@fidonet 127.0.0.1:" + std::to_string(bPort) +
                                            " -\n"
                                            "node 2:450/18@fidonet 127.0.0.1:" +
                                            std::to_string(portOfBusyNode.port) + " -\n",
                                        ""));
  writeFile(root / "b.cfg", binkdConfig("b", "2:450/17", "node 2:450/16@fidonet -\n",
                                        "listen 127.0.0.1:" + std::to_string(bPort) + "\n"));
  std::string talmirDir = root / "talmir/";
  writeFile(talmirDir + "TALMIR.CFG", "outbound " + aOut + "\nadress 2:450/16\nlogfile " + talmirDir +
                                          "talmir.log\nBinkleyMode\nrescan " + talmirDir + "rescan.flg\n");

  // TALMIR queues: a crash poll and a request for B, a poll for the busy node.
  auto poll = runTalmir({"POLL", "2:450/17", "2:450/18", "c"}, talmirDir);
  ASSERT_EQ(poll.exitCode, 0) << poll.out;
  auto request = runTalmir({"REQUEST", "2:450/17", "FILES_!secret"}, talmirDir);
  ASSERT_EQ(request.exitCode, 0) << request.out;
  // A file attach with a "^" line, and the busy flag, as the node dialogs write them.
  config::settings.outboundDir = aOut;
  core::appState.outboundParent = root / "a/";
  ftn::ownAddress = {2, 450, 16};
  std::string attached = root / "attach.txt";
  writeFile(attached, "attached file\n");
  ftn::FtnAddress nodeB{2, 450, 17, 0, ftn::FORM_3D}, busyNode{2, 450, 18, 0, ftn::FORM_3D};
  ASSERT_EQ(outbound::attachFiles(nodeB, 'C', {"^" + attached}), 1);
  ASSERT_TRUE(outbound::setBusy(busyNode, true));
  // Our flag holds more than binkd's own (the process id): binkd must honour it all the same.
  EXPECT_NE(readFile(aOut + "01c20012.bsy").find("\nTALMIR "), std::string::npos);
  // What waits in TALMIR's work directory is never sent.
  writeFile(aOut + ".talmir/left.old", "not for sending");
  EXPECT_EQ(readFile(aOut + "01c20011.clo"), "^" + attached + "\r\n");
  EXPECT_EQ(readFile(aOut + "01c20011.req"), "FILES !secret\r\n");

  Program answering, calling;
  answering.start({binkd, "-s", root / "b.cfg"}, root / "b/console.log");
  ASSERT_TRUE(
      waitUntil([&] { return readFile(root / "b/console.log").find("listen on") != std::string::npos; }, 15))
      << readFile(root / "b/console.log");
  // -p: call every node with mail, and end once the queue is empty.
  calling.start({binkd, "-p", root / "a.cfg"}, root / "a/console.log");
  bool callerEnded = waitUntil([&] { return calling.ended(); }, 30);
  EXPECT_TRUE(callerEnded) << readFile(root / "a/console.log");
  calling.stop();
  answering.stop();

  // Delivered: the attached file and the request list are in B's inbound, nothing else.
  EXPECT_EQ(readFile(bInbound + "attach.txt"), "attached file\n");
  for (auto& name : listNames(bInbound)) EXPECT_NE(readFile(bInbound + name), "not for sending") << name;
  std::vector<std::string> requests;
  for (auto& name : listNames(bInbound))
    if (name.ends_with(".req")) requests.push_back(readFile(bInbound + name));
  EXPECT_EQ(requests, std::vector<std::string>{"FILES !secret\r\n"});
  // The "^" file went with the mail; the flow file and the request list are gone.
  EXPECT_FALSE(fileExists(attached));
  EXPECT_FALSE(fileExists(aOut + "01c20011.clo"));
  EXPECT_FALSE(fileExists(aOut + "01c20011.req"));
  // The busy node kept its poll and was never called.
  EXPECT_TRUE(fileExists(aOut + "01c20012.clo"));
  EXPECT_FALSE(portOfBusyNode.hasCaller());
  EXPECT_EQ(readFile(root / "a/console.log").find("call to 2:450/18"), std::string::npos);

  EXPECT_TRUE(outbound::setBusy(busyNode, false));
  EXPECT_FALSE(fileExists(aOut + "01c20012.bsy"));
  config::settings = config::Settings{};
  core::appState.outboundParent.clear();
  ftn::ownAddress = {};
}

}  // namespace
}  // namespace talmir::testing
