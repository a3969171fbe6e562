// Mail in its own character set in a real UTF-8 terminal: a CP866 subject
// and a UTF-8 body read as text, not as the bytes of another code page.
#include <gtest/gtest.h>

#include "support/packet_bytes.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

using namespace talmir::testing;

TEST(MessageCharsetInTmux, Cp866SubjectAndUtf8BodyReadAsText) {
  TempDir dir;
  writeFile(dir / "talmir.cfg", "outbound " + dir.path + "out\nlogfile " + dir.path +
                                    "talmir.log\nadress 2:450/100\ndomain 1-6 fidonet out nodelist\n");
  std::vector<TestMessage> messages(2);
  messages[0].subject = "\x92\xa5\xac\xa0 \xaf\xa8\xe1\xec\xac\xa0";  // "Тема письма" in CP866
  messages[0].text = "\x01" "CHRS: CP866 2\r\x8f\xe0\xa8\xa2\xa5\xe2\r";
  messages[1].subject = "Gr\xc3\xbc\xc3\x9f" "e";
  messages[1].text = "\x01" "CHRS: UTF-8 4\rGr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln\r";
  writeFile(dir / "out/01c20010.cut", packetBytes(messages));
  TmuxSession tmux(dir.path);
  startTalmir(tmux, dir.path, "TERM=tmux-256color LANG=C.UTF-8");
  ASSERT_TRUE(tmux.screenContains("2:450/16")) << tmux.screen();

  tmux.send("DC");  // no nodelist configured: no question about the node
  ASSERT_TRUE(tmux.screenContains("Files on Hold:")) << tmux.screen();
  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("Unfreeze")) << tmux.screen();
  tmux.send("v", true);
  ASSERT_TRUE(tmux.screenContains("Packet contains 2 messages")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("Тема письма")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("Grüße")) << tmux.screen();

  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("MESSAGE VIEWER")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("SUBJ: Тема письма")) << tmux.screen();
  EXPECT_TRUE(tmux.screenContains("Привет")) << tmux.screen();
  EXPECT_FALSE(tmux.screenContains("CHRS", 0)) << tmux.screen();
  tmux.send("Escape");
  ASSERT_TRUE(waitUntil([&] { return tmux.screen().find("MESSAGE VIEWER") == std::string::npos; }));
  tmux.send("Down");
  tmux.send("Enter");
  ASSERT_TRUE(tmux.screenContains("Grüße aus Köln")) << tmux.screen();
  tmux.send("Escape");
  ASSERT_TRUE(waitUntil([&] { return tmux.screen().find("MESSAGE VIEWER") == std::string::npos; }));
  tmux.send("Escape");
  ASSERT_TRUE(tmux.screenContains("Files on Hold:")) << tmux.screen();
  tmux.send("Escape");
  ASSERT_TRUE(waitUntil([&] { return !fileExists(dir / "out/01c20010.bsy"); })) << tmux.screen();
  EXPECT_EQ(readFile(dir / "out/01c20010.cut"), packetBytes(messages));
  EXPECT_EQ(endTalmir(tmux, dir.path), "0\n");
}
