// The packet viewer on the headless screen: header, message list, one
// message, and marked messages deleted from the file.
#include "packet_screens/packet_viewer.h"

#include <gtest/gtest.h>

#include "support/packet_bytes.h"
#include "support/test_support.h"
#include "ui/headless_ui.h"

using namespace talmir;
using namespace talmir::testing;
using namespace talmir::testing::keys;
namespace headless = platform::headless;

namespace {

struct PacketViewerTest : HeadlessUi {
  TempDir tmp;
  std::string path = tmp / "01c20010.cut";
  std::vector<TestMessage> messages = numberedMessages(3);

  void SetUp() override {
    HeadlessUi::SetUp();
    messages[1].from = "Joe Sysop";
    messages[1].to = "Ann Point";
    messages[1].text = "Hello Ann,\r\nthis is a message with a word that is far too long for one row: " +
                       std::string(100, 'w') + "\rBye\r";
  }
};

}  // namespace

TEST_F(PacketViewerTest, ShowsHeaderListAndAMessage) {
  TestHeader header;
  header.password = "secret";
  writeFile(path, packetBytes(messages, header));
  auto running = startUi([&] { return packets::viewPacket(path); });
  EXPECT_EQ(bytesAt(2, 3, 13), "PACKET VIEWER");
  EXPECT_TRUE(shownOnScreen(path));
  EXPECT_EQ(headless::screenText(4, 3, 33), "Packet from 2:450/100 to 2:450/16");
  EXPECT_EQ(headless::screenText(6, 3, 32), "Created:    16.12.2026, 21:30:05");
  EXPECT_TRUE(
      shownOnScreen("Packet contains 3 messages in " + std::to_string(readFile(path).size()) + " bytes"));
  EXPECT_TRUE(shownOnScreen("Password: ********"));
  EXPECT_FALSE(shownOnScreen("secret"));
  EXPECT_TRUE(shownOnScreen(" FROM "));
  EXPECT_EQ(headless::screenText(13, 3, 74),
            "001 Joe Sysop            Ann Point            Subject 1                   ");
  EXPECT_EQ(headless::screenText(24, 0, 30), "Select message, ENTER=view, SP");

  press({Down, Enter});
  EXPECT_EQ(bytesAt(1, 2, 14), "MESSAGE VIEWER");
  EXPECT_EQ(headless::screenText(3, 2, 15), "FROM: Joe Sysop");
  EXPECT_EQ(headless::screenText(4, 2, 15), "TO:   Ann Point");
  EXPECT_EQ(headless::screenText(5, 2, 15), "SUBJ: Subject 1");
  EXPECT_EQ(headless::screenText(3, 57, 19), "16 Dec 26  21:30:00");
  EXPECT_EQ(headless::screenText(8, 1, 10), "Hello Ann,");
  EXPECT_EQ(headless::screenText(9, 1, 78),
            "this is a message with a word that is far too long for one row:               ");
  EXPECT_EQ(headless::screenText(10, 1, 78), std::string(78, 'w'));
  EXPECT_EQ(headless::screenText(11, 1, 23), std::string(22, 'w') + " ");
  EXPECT_EQ(headless::screenText(12, 1, 3), "Bye");
  EXPECT_EQ(headless::screenText(24, 0, 20), "View message, PgUp/P");

  press({Esc});
  EXPECT_FALSE(shownOnScreen("MESSAGE VIEWER"));
  EXPECT_TRUE(shownOnScreen("Packet contains 3 messages"));
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_EQ(readFile(path), packetBytes(messages, header));
}

TEST_F(PacketViewerTest, MarkedMessagesAreDeletedAfterYes) {
  writeFile(path, packetBytes(messages));
  auto running = startUi([&] { return packets::viewPacket(path); });
  press({Space, Down, Down, Space});
  EXPECT_EQ(charAt(12, 2), 0x04);  // the mark sign of row 0
  press({Esc});
  EXPECT_TRUE(shownOnScreen(packets::DELETE_QUESTION));
  EXPECT_EQ(finish(running, {Enter}), packets::PACKET_CHANGED);
  EXPECT_EQ(readFile(path), packetBytes({messages[1]}));
  EXPECT_EQ(listNames(tmp.path), std::vector<std::string>{"01c20010.cut"});
}

TEST_F(PacketViewerTest, NoToTheQuestionKeepsThePacket) {
  writeFile(path, packetBytes(messages));
  auto running = startUi([&] { return packets::viewPacket(path); });
  press({Space, Esc});
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_EQ(readFile(path), packetBytes(messages));
}

TEST_F(PacketViewerTest, DamagedPacketShowsWhatItCouldRead) {
  writeFile(path, packetBytes(messages).substr(0, 200));
  auto running = startUi([&] { return packets::viewPacket(path); });
  EXPECT_TRUE(shownOnScreen("Damaged: the data ends inside message 1"));
  EXPECT_TRUE(shownOnScreen("001 Joe Sysop"));
  EXPECT_EQ(finish(running, {Esc}), 0);
}

TEST_F(PacketViewerTest, MissingFileAndShortFile) {
  EXPECT_EQ(packets::viewPacket(tmp / "missing.pkt"), 7);
  writeFile(path, "short");
  EXPECT_EQ(packets::viewPacket(path), 0);  // nothing shown, nothing waited for
}
