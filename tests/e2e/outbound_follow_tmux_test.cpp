// TALMIR in a real terminal follows the outbound as others change it, with
// no rescan line and no timer to help: a batch run's poll shows at once,
// and binkd's session takes the row away when it has sent everything.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/binkd_pair.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

namespace talmir::testing {
namespace {

namespace fs = std::filesystem;

bool rowOf(TmuxSession& tmux, const std::string& address) {
  return tmux.screen().find(address) != std::string::npos;
}

TEST(OutboundFollowInTmux, BatchPollShowsAtOnceAndBinkdsSessionTakesTheRowAway) {
  TempDir root;
  std::string binkd = findBinkd();
  if (binkd.empty()) GTEST_SKIP() << "binkd is not installed";
  for (auto dir : {"a/outb", "a/inb", "b/outb", "b/inb"}) fs::create_directories(root / dir);
  const std::string out = root / "a/outb/";
  // No rescan line, and a forced rescan far beyond the test.
  writeFile(root / "talmir.cfg", "outbound " + out + "\nlogfile " + root.path +
                                     "talmir.log\nadress 2:450/16\ndomain 1-6 fidonet outb nodelist\n"
                                     "BinkleyMode\nautoscan 3600\n");
  auto [aPort, bPort] = twoFreePorts();
  ASSERT_FALSE(bPort.empty());
  writeFile(root / "a.cfg",
            binkdConfig(root / "a", "2:450/16", "node 2:450/17@fidonet 127.0.0.1:" + bPort + " -\n", ""));
  writeFile(root / "b.cfg", binkdConfig(root / "b", "2:450/17", "node 2:450/16@fidonet -\n",
                                        "listen 127.0.0.1:" + bPort + "\n"));

  TmuxSession tmux(root.path);
  startTalmir(tmux, root.path);
  ASSERT_TRUE(tmux.screenContains("Outbound directories are empty")) << tmux.screen();

  auto poll = runTalmir({"POLL", "2:450/17", "C"}, root.path);
  ASSERT_EQ(poll.exitCode, 0) << poll.out << poll.err;
  auto polled = std::chrono::steady_clock::now();
  ASSERT_TRUE(waitUntil([&] { return rowOf(tmux, "2:450/17"); }, 5)) << tmux.screen();
  EXPECT_LT(std::chrono::steady_clock::now() - polled, std::chrono::seconds(1)) << "shown within a second";

  Program answering, calling;
  answering.start({binkd, "-s", root / "b.cfg"}, root / "b/console.log");
  ASSERT_TRUE(
      waitUntil([&] { return readFile(root / "b/console.log").find("listen on") != std::string::npos; }, 15))
      << readFile(root / "b/console.log");
  calling.start({binkd, "-p", root / "a.cfg"}, root / "a/console.log");
  ASSERT_TRUE(waitUntil([&] { return calling.ended(); }, 30)) << readFile(root / "a/console.log");
  answering.stop();
  ASSERT_FALSE(fileExists(out + "01c20011.clo")) << readFile(root / "a/binkd.log");
  EXPECT_TRUE(waitUntil([&] { return !rowOf(tmux, "2:450/17"); }, 2)) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("Outbound directories are empty", 2)) << tmux.screen();
  EXPECT_EQ(readFile(root / "talmir.log").find("Forced rescan"), std::string::npos) << "no rescan helped";
  EXPECT_EQ(endTalmir(tmux, root.path), "0\n");
}

}  // namespace
}  // namespace talmir::testing
