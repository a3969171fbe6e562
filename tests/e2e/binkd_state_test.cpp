// What real binkd keeps beside the mail, as TALMIR shows it in a real
// terminal: the failed calls of its .try as Tried, its hold (.hld) as W,
// both cleared with "Clear all counters" so that binkd calls again; and the
// busy flags of a binkd that was killed in a session, shown stale in the
// detail view and removed after the question.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/binkd_pair.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

namespace talmir::testing {
namespace {

namespace fs = std::filesystem;

// TALMIR (2:450/16) and binkd share a/outb; 2:450/17 is 01c20011 there.
struct BinkdStateTest : ::testing::Test {
  TempDir root;
  std::string binkd = findBinkd();
  std::string out = root / "a/outb/";

  void SetUp() override {
    if (binkd.empty()) GTEST_SKIP() << "binkd is not installed";
    for (auto dir : {"a/outb", "a/inb"}) fs::create_directories(root / dir);
    writeFile(root / "talmir.cfg",
              "outbound " + out + "\nlogfile " + root.path +
                  "talmir.log\nadress 2:450/16\ndomain 1-6 fidonet outb nodelist\nBinkleyMode\nrescan " +
                  root.path + "rescan.flg\n");
  }
  // binkd calls 2:450/17 at `port`; after two failed calls it holds the node.
  void configureBinkd(int port) {
    writeFile(
        root / "a.cfg",
        binkdConfig(root / "a", "2:450/16",
                    "try 2\nhold 600\nnode 2:450/17@fidonet 127.0.0.1:" + std::to_string(port) + " -\n", ""));
  }
  // One run of binkd that calls what has mail, then ends.
  void callOnce() {
    Program calling;
    calling.start({binkd, "-p", root / "a.cfg"}, root / "a/console.log");
    ASSERT_TRUE(waitUntil([&] { return calling.ended(); }, 30)) << readFile(root / "a/binkd.log");
  }
  // What a tosser does after a change: TALMIR reads the outbound anew.
  void rescan() { writeFile(root / "rescan.flg", std::to_string(++rescans)); }
  int rescans = 0;
  size_t callsMade() {
    size_t calls = 0;
    for (const auto& line : readLines(root / "a/binkd.log"))
      if (line.find("call to 2:450/17@fidonet") != std::string::npos) ++calls;
    return calls;
  }
  // The list's row of 2:450/17 with its Tried count and status, as shown.
  bool rowShows(TmuxSession& tmux, const std::string& triedAndStatus) {
    return waitUntil([&] {
      for (const auto& line : splitLines(tmux.screen()))
        if (line.find("2:450/17") != std::string::npos && line.find(triedAndStatus) != std::string::npos)
          return true;
      return false;
    });
  }
  // Del on the node; no nodelist is configured, so nothing is asked about it.
  void openDetailView(TmuxSession& tmux) { tmux.send("DC"); }
};

TEST_F(BinkdStateTest, FailedCallsAndTheHoldAreShownAndClearedSoThatBinkdCallsAgain) {
  int refusing = 0;
  {
    Listener closed;  // a port nobody listens on once it is closed: the call is refused
    refusing = closed.port;
  }
  configureBinkd(refusing);
  writeFile(out + "01c20011.clo", "");
  callOnce();
  ASSERT_TRUE(fileExists(out + "01c20011.try"));
  ASSERT_FALSE(fileExists(out + "01c20011.hld"));

  TmuxSession tmux(root.path);
  startTalmir(tmux, root.path);
  EXPECT_TRUE(rowShows(tmux, "  1 ---C--------")) << tmux.screen();
  openDetailView(tmux);
  EXPECT_TRUE(tmux.screenContains("Mailer's calls: 1 failed, 0 connected; last: Connection refused"))
      << tmux.screen();
  tmux.send("Escape");
  ASSERT_TRUE(waitUntil([&] { return !fileExists(out + "01c20011.bsy"); })) << tmux.screen();

  // The second failure: binkd holds the node (and starts counting anew).
  callOnce();
  ASSERT_TRUE(fileExists(out + "01c20011.hld"));
  rescan();
  EXPECT_TRUE(rowShows(tmux, "  0 ---CW-------")) << tmux.screen();
  callOnce();
  EXPECT_EQ(callsMade(), 2u);  // held: no call

  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("Dial Counters")) << tmux.screen();
  tmux.send("l", true);
  ASSERT_TRUE(tmux.screenContains("Clear all counters")) << tmux.screen();
  tmux.send("a", true);
  ASSERT_TRUE(waitUntil([&] {
    return !fileExists(out + "01c20011.try") && !fileExists(out + "01c20011.hld");
  })) << tmux.screen();
  EXPECT_TRUE(rowShows(tmux, "  0 ---C--------")) << tmux.screen();
  EXPECT_NE(readFile(root / "talmir.log").find("Cleared 2:450/17 dial counters (all): 2 files"),
            std::string::npos);

  callOnce();
  EXPECT_EQ(callsMade(), 3u);  // the hold is gone: binkd calls at once
  EXPECT_EQ(endTalmir(tmux, root.path), "0\n");
}

// binkp's first frame of the answering side: its address (M_ADR).
std::string addressFrame(const std::string& address) {
  std::string body = "\x01" + address;
  return std::string{static_cast<char>(0x80 | (body.size() >> 8)), static_cast<char>(body.size() & 0xFF)} +
         body;
}

TEST_F(BinkdStateTest, FlagsOfAKilledBinkdAreShownStaleAndRemovedAfterTheQuestion) {
  // binkd's orphans come to this process when binkd dies; they stay unreaped
  // (ended, their ids still taken) until the end, as under an init that does
  // not reap.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  struct ReapOrphans {
    ~ReapOrphans() {
      while (waitpid(-1, nullptr, WNOHANG) > 0) {
      }
      prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
  } reapAtTheEnd;
  Listener answering;
  configureBinkd(answering.port);
  writeFile(out + "01c20011.clo", "");
  Program calling;
  calling.start({binkd, "-p", root / "a.cfg"}, root / "a/console.log");
  ASSERT_TRUE(waitUntil([&] { return answering.hasCaller(); }, 20));
  int session = accept(answering.fd, nullptr, nullptr);
  ASSERT_GE(session, 0);
  // binkd learns who answered and flags the node busy, then waits for more.
  std::string frame = addressFrame("2:450/17@fidonet");
  ASSERT_EQ(send(session, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
  ASSERT_TRUE(
      waitUntil([&] { return fileExists(out + "01c20011.bsy") && fileExists(out + "01c20011.csy"); }, 20))
      << readFile(root / "a/binkd.log");
  const std::string pid = readFile(out + "01c20011.bsy").substr(0, readFile(out + "01c20011.bsy").find('\n'));
  kill(-calling.pid, SIGKILL);  // no time to clean up
  ASSERT_TRUE(waitUntil([&] { return calling.ended(); }));
  close(session);
  ASSERT_TRUE(fileExists(out + "01c20011.bsy"));

  TmuxSession tmux(root.path);
  startTalmir(tmux, root.path);
  EXPECT_TRUE(rowShows(tmux, "  0 --BC--------")) << tmux.screen();
  openDetailView(tmux);
  EXPECT_TRUE(
      tmux.screenContains("Busy flag 01c20011.bsy: process " + pid + ", which no longer runs (stale)"))
      << tmux.screen();
  ASSERT_TRUE(tmux.screenContains("Remove the stale busy flag 01c20011.bsy ?")) << tmux.screen();
  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("Remove the stale busy flag 01c20011.csy ?")) << tmux.screen();
  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("Files on Hold:")) << tmux.screen();
  EXPECT_FALSE(fileExists(out + "01c20011.csy"));
  // The node is TALMIR's now, while the operator looks.
  EXPECT_NE(readFile(out + "01c20011.bsy").find("TALMIR"), std::string::npos);
  tmux.send("Escape");
  ASSERT_TRUE(waitUntil([&] { return !fileExists(out + "01c20011.bsy"); })) << tmux.screen();
  rescan();
  EXPECT_TRUE(rowShows(tmux, "  0 ---C--------")) << tmux.screen();
  std::string log = readFile(root / "talmir.log");
  EXPECT_NE(
      log.find("Removed the stale busy flag of 2:450/17: 01c20011.bsy (process " + pid + " no longer runs)"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("Removed the stale busy flag of 2:450/17: 01c20011.csy"), std::string::npos);
  EXPECT_EQ(endTalmir(tmux, root.path), "0\n");
}

}  // namespace
}  // namespace talmir::testing
