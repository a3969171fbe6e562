// The mailer monitor of the whole program in a real terminal: two mailer
// lines fed by status-feed servers, one of which starts late.
#include <gtest/gtest.h>

#include "history/history_file.h"
#include "support/feed_server.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

using namespace talmir::testing;

namespace {

std::string status(const std::string& text) {
  std::string line = "> 05 Mar 14:03:22 XEN";
  line.resize(23, ' ');
  return "send " + line + text + "\n";
}

}  // namespace

TEST(MonitorInTmux, PipeViewAndActivityWindowOfTwoLiveLines) {
  TempDir dir;
  writeFile(dir / "talmir.cfg", "outbound " + dir.path + "out\nlogfile " + dir.path +
                                    "talmir.log\nadress 2:450/100\nsnoop on\nhistory on\nMONITOR on\n"
                                    "PipeName " +
                                    dir.path + "modem.sock, " + dir.path +
                                    "modem.log, Modem line, 1\n"
                                    "PipeName " +
                                    dir.path + "ip.sock, , IP line, 2\n");
  FeedServer modem(STATUS_FEED_BINARY, dir / "modem.sock",
                   "send Xenia line 1 ready\n" + status("Mailing (2:240/5)") + status("Connected at 33600") +
                       status("ZSEND/32 C:\\OUT\\00F40005.PKT (2048), 1 min."));
  ASSERT_TRUE(modem.waitListening());
  TmuxSession tmux(dir.path);
  startTalmir(tmux, dir.path);

  ASSERT_TRUE(tmux.screenContains("SESSION ACTIVITY")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("Modem line    OUT 2:240/5.0")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("00F40005.PKT       NOTHING")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("Pipe View: Modem line")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("XEN  ZSEND/32 C:\\OUT\\00F40005.PKT (2048), 1 min.")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("IP line       Waiting for call")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("Waiting for pipe")) << tmux.screen();

  // The incoming session ends a while later, into the history file.
  FeedServer ip(STATUS_FEED_BINARY, dir / "ip.sock",
                "send binkd\n" + status("Incoming call at 9600") + status("Address: 1:2/3") + "wait 3000\n" +
                    status("Incoming session for 00:45"));
  EXPECT_TRUE(tmux.screenContains("IP line       IN  1:2/3.0")) << tmux.screen();
  talmir::history::HistoryContents history;
  ASSERT_TRUE(waitUntil([&] {
    return talmir::history::readHistoryFile(dir / "TALMIR.HIS", history) == talmir::history::HISTORY_OK &&
           history.count == 1;
  }));
  auto record = history.record(0);
  EXPECT_EQ(record.address, (talmir::ftn::FtnAddress{1, 2, 3, 0, talmir::ftn::FORM_3D}));
  EXPECT_EQ(record.flags, talmir::history::SESSION_FLAG_INCOMING | talmir::history::SESSION_FLAG_COMPLETE);
  EXPECT_EQ(record.lineNumber, 2);
  EXPECT_EQ(record.duration, "00:45");
  EXPECT_EQ(record.speed, 9600u);
  EXPECT_TRUE(tmux.screenContains("IP line       Waiting for call")) << tmux.screen();

  tmux.send("C-a");
  EXPECT_TRUE(waitUntil([&] { return tmux.screen().find("SESSION ACTIVITY") == std::string::npos; }))
      << tmux.screen();
  ASSERT_EQ(endTalmir(tmux, dir.path), "0\n");  // both readers are connected: shutdown stops them
  auto lines = readLines(dir / "talmir.log");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(stripLogTime(lines.back()), "- End (rc = 0)");
}
