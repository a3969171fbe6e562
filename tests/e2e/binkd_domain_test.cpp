// TALMIR's batch commands beside two real binkd on 127.0.0.1: a change is
// told to binkd at once, a second domain's default zone is where binkd looks
// for it, and files attached with SEND are sent (and removed when asked).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/binkd_pair.h"
#include "support/test_support.h"

namespace talmir::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A (2:450/16, also 21:1/16 in othernet) calls B (2:450/17, 21:1/17); TALMIR
// works on A's outbound and tells A of its changes through A's pid file.
struct BinkdDomainTest : ::testing::Test {
  TempDir root;
  std::string binkd = findBinkd();
  std::string talmirDir = root / "talmir/";
  Program calling, answering;

  void SetUp() override {
    for (auto dir : {"a/outb", "a/inb", "b/outb", "b/inb", "talmir"}) fs::create_directories(root / dir);
    writeFile(talmirDir + "TALMIR.CFG", "outbound " + root / "a/outb/" + "\nadress 2:450/16\nlogfile " +
                                            talmirDir + "talmir.log\nBinkleyMode\nMailerPidFile " +
                                            root / "a/binkd.pid" +
                                            "\ndomain 1-6 fidonet outb nodelist\n"
                                            "domain 21 othernet othernet othernet\n");
  }

  // binkd's configuration of one side with the second domain; A rescans on
  // its own only after `rescanSeconds`.
  std::string sideConfig(const std::string& side, const std::string& fidoAddress,
                         const std::string& otherAddress, const std::string& nodes, const std::string& listen,
                         int rescanSeconds) {
    std::string text = binkdConfig(root / side, otherAddress + "@othernet " + fidoAddress, nodes, listen, 1);
    std::string firstLine = text.substr(0, text.find('\n') + 1);
    text.insert(firstLine.size(), "domain othernet " + root / side + "/othernet 21\n");
    size_t rescan = text.find("rescan-delay 1\n");
    text.replace(rescan, 15, "rescan-delay " + std::to_string(rescanSeconds) + "\n");
    return text;
  }

  // B answers; A calls, started and through its first look at the outbound.
  void startBoth() {
    ASSERT_FALSE(binkd.empty()) << "binkd is not installed (scripts/install-deps.sh installs it)";
    const auto [aPort, bPort] = twoFreePorts();
    ASSERT_FALSE(aPort.empty() || bPort.empty());
    writeFile(root / "a.cfg",
              sideConfig("a", "2:450/16", "21:1/16",
                         "node 2:450/17@fidonet 127.0.0.1:" + bPort +
                             " secret\nnode 21:1/17@othernet 127.0.0.1:" + bPort + " secret\n",
                         "listen 127.0.0.1:" + aPort + "\n", 300));
    writeFile(root / "b.cfg", sideConfig("b", "2:450/17", "21:1/17",
                                         "node 2:450/16@fidonet - secret\nnode 21:1/16@othernet - secret\n",
                                         "listen 127.0.0.1:" + bPort + "\n", 300));
    answering.start({binkd, "-s", root / "b.cfg"}, root / "b/console.log");
    ASSERT_TRUE(waitUntil([&] { return logOf("b").find("listen on") != std::string::npos; }, 15))
        << logOf("b");
    // Client and server: only so does binkd write its pid file.
    calling.start({binkd, root / "a.cfg"}, root / "a/console.log");
    ASSERT_TRUE(waitUntil([&] { return fileExists(root / "a/binkd.pid"); }, 15)) << logOf("a");
    // Its first scan is behind it: from now on only a hangup or the long delay makes it look again.
    ASSERT_TRUE(waitUntil([&] { return logOf("a").find("clientmgr started") != std::string::npos; }, 15))
        << logOf("a");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  std::string logOf(const std::string& side) { return readFile(root / (side + "/binkd.log")); }
  bool called(const std::string& address) {
    return logOf("a").find("call to " + address) != std::string::npos;
  }
  void TearDown() override {
    calling.stop();
    answering.stop();
  }
};

TEST_F(BinkdDomainTest, APollIsCalledAtOnceThroughTheHangup) {
  ASSERT_NO_FATAL_FAILURE(startBoth());
  ASSERT_FALSE(called("2:450/17@fidonet"));
  auto start = Clock::now();
  auto poll = runTalmir({"POLL", "2:450/17", "C"}, talmirDir);
  ASSERT_EQ(poll.exitCode, 0) << poll.out;
  ASSERT_TRUE(waitUntil([&] { return called("2:450/17@fidonet"); }, 10)) << logOf("a");
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_NE(logOf("a").find("got SIGHUP"), std::string::npos);
  std::printf("[ measured ] poll to call: %.2f s (rescan-delay 300 s)\n", seconds);
  EXPECT_LT(seconds, 10.0);
}

TEST_F(BinkdDomainTest, APollInTheSecondDomainsDefaultZoneIsCalled) {
  ASSERT_NO_FATAL_FAILURE(startBoth());
  auto poll = runTalmir({"POLL", "21:1/17", "C"}, talmirDir);
  ASSERT_EQ(poll.exitCode, 0) << poll.out;
  // The poll went to the bare directory (binkd may have sent and removed it already).
  EXPECT_NE(readFile(talmirDir + "talmir.log").find(root / "a/othernet/00010011.clo Created"),
            std::string::npos);
  EXPECT_TRUE(waitUntil([&] { return called("21:1/17@othernet"); }, 10)) << logOf("a");
  EXPECT_TRUE(waitUntil([&] { return logOf("b").find("21:1/16@othernet") != std::string::npos; }, 10))
      << logOf("b");
}

TEST_F(BinkdDomainTest, SentFilesArriveAndTheDeleteSwitchRemovesThem) {
  ASSERT_NO_FATAL_FAILURE(startBoth());
  writeFile(root / "files/with blank.txt", "blank\n");
  writeFile(root / "files/gone.txt", "gone\n");
  // One named relative to where talmir runs, one with a blank in its name.
  auto send = runTalmir({"SEND", "2:450/17", "C", "-d", "../files/gone.txt", root / "files/with blank.txt"},
                        talmirDir);
  ASSERT_EQ(send.exitCode, 0) << send.out;
  ASSERT_TRUE(waitUntil(
      [&] { return fileExists(root / "b/inb/gone.txt") && fileExists(root / "b/inb/with blank.txt"); }, 15))
      << logOf("a");
  EXPECT_EQ(readFile(root / "b/inb/gone.txt"), "gone\n");
  EXPECT_EQ(readFile(root / "b/inb/with blank.txt"), "blank\n");
  EXPECT_TRUE(waitUntil(
      [&] { return !fileExists(root / "files/gone.txt") && !fileExists(root / "files/with blank.txt"); },
      10));
}

}  // namespace
}  // namespace talmir::testing
