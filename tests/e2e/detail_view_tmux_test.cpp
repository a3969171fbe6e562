// Del on a node in a real terminal: a packet opened, a message read and
// deleted, and the packet on disk one message shorter afterwards.
#include <gtest/gtest.h>

#include "support/packet_bytes.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

using namespace talmir::testing;

TEST(DetailViewInTmux, DeletesAMessageFromAPacket) {
  TempDir dir;
  writeFile(dir / "talmir.cfg", "outbound " + dir.path + "out\nlogfile " + dir.path +
                                    "talmir.log\nadress 2:450/100\ndomain 1-6 fidonet out nodelist\n");
  auto messages = numberedMessages(3);
  messages[0].subject = "Meeting on Friday";
  messages[0].text = "Hello Ann,\rsee you at the meeting.\r";
  writeFile(dir / "out/01c20010.cut", packetBytes(messages));
  TmuxSession tmux(dir.path);
  startTalmir(tmux, dir.path);
  ASSERT_TRUE(tmux.screenContains("2:450/16")) << tmux.screen();

  tmux.send("DC");  // no nodelist configured: no question about the node
  ASSERT_TRUE(tmux.screenContains("Files on Hold:")) << tmux.screen();
  EXPECT_FALSE(tmux.screenContains("Node not found in list"));
  EXPECT_TRUE(tmux.screenContains("01c20010.cut"));
  EXPECT_TRUE(fileExists(dir / "out/01c20010.bsy"));
  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("Unfreeze")) << tmux.screen();
  tmux.send("v", true);
  ASSERT_TRUE(tmux.screenContains("Packet contains 3 messages")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("Meeting on Friday"));

  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("MESSAGE VIEWER")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("see you at the meeting."));
  tmux.send("Escape");
  ASSERT_TRUE(waitUntil([&] { return tmux.screen().find("MESSAGE VIEWER") == std::string::npos; }));

  tmux.send("Space");
  tmux.send("Escape");
  ASSERT_TRUE(tmux.screenContains("Some mails are marked for deletion, delete them ?")) << tmux.screen();
  tmux.send("Enter");
  ASSERT_TRUE(waitUntil([&] {
    return readFile(dir / "out/01c20010.cut") == packetBytes({messages[1], messages[2]});
  })) << tmux.screen();
  ASSERT_TRUE(tmux.screenContains("Files on Hold:")) << tmux.screen();
  tmux.send("Escape");
  ASSERT_TRUE(waitUntil([&] { return !fileExists(dir / "out/01c20010.bsy"); })) << tmux.screen();
  EXPECT_EQ(readFile(dir / "out/01c20010.cut"), packetBytes({messages[1], messages[2]}));

  EXPECT_EQ(endTalmir(tmux, dir.path), "0\n");
}
