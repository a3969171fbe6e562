// TALMIR and a real binkd on one outbound: what TALMIR writes, binkd sends,
// and a node TALMIR marked busy is not called. Two binkd run on 127.0.0.1:
// side A (2:450/16, TALMIR's system) calls, side B (2:450/17) answers.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/settings.h"
#include "core/app_state.h"
#include "outbound/busy_flags.h"
#include "outbound/polls.h"
#include "support/binkd_pair.h"
#include "support/test_support.h"

namespace talmir::testing {
namespace {

namespace fs = std::filesystem;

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
    return testing::binkdConfig(root / side, address, nodes, listen);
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
