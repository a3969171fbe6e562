// Packets made by the real crashmail are read right, and a packet TALMIR
// deleted a message from tosses cleanly in crashmail again.
#include <gtest/gtest.h>

#include <chrono>

#include "packets/packet_file.h"
#include "packets/packet_index.h"
#include "packets/packet_rewrite.h"
#include "support/packet_bytes.h"
#include "support/test_support.h"

using namespace talmir;
using namespace talmir::packets;
using namespace talmir::testing;

namespace {

const std::vector<std::string> SUBJECTS = {"First subject", "Second subject", "Third subject"};

int currentYear() {
  auto today =
      std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
  return static_cast<int>(today.year());
}

struct CrashmailPacket : ::testing::Test {
  TempDir tmp;
  std::string packetPath = tmp / "out/01c20010.out";

  void SetUp() override {
    writeCrashmailPrefs(tmp.path);
    crashmailExport(tmp.path, SUBJECTS);
    ASSERT_TRUE(fileExists(packetPath)) << readFile(tmp / "crashmail.log");
  }
};

}  // namespace

TEST_F(CrashmailPacket, IsShownWithItsAddressesDateMessagesAndTexts) {
  OpenPacket packet;
  ASSERT_EQ(openPacket(packetPath, packet), 0);
  PacketIndex index;
  ASSERT_EQ(indexPacket(sourceOf(packet), index), INDEX_OK);
  EXPECT_EQ(packetFromLine(index.header), "Packet from 2:450/100.0 to 2:450/16.0");
  EXPECT_EQ(index.header.year, currentYear());
  EXPECT_EQ(index.end, PacketEnd::MARKER);
  ASSERT_EQ(index.messages.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const MessageEntry& m = index.messages[i];
    EXPECT_EQ(subjectOf(index, m), SUBJECTS[i]);
    EXPECT_EQ(fromUserOf(index, m), "Joe " + std::to_string(i));
    EXPECT_EQ(toUserOf(index, m), "Ann " + std::to_string(i));
    EXPECT_EQ(dateOf(index, m).size(), 19u) << dateOf(index, m);
    std::string text;
    ASSERT_TRUE(readMessageText(sourceOf(packet), m, text));
    EXPECT_NE(text.find("Body of " + SUBJECTS[i] + "\rSecond line of message " + std::to_string(i) + "\r"),
              std::string::npos)
        << text;
  }
}

TEST_F(CrashmailPacket, WithAMessageDeletedTossesCleanlyWithTheRightCount) {
  ASSERT_EQ(crashmailReadCount(tmp.path, packetPath), 3);
  {
    OpenPacket packet;
    ASSERT_EQ(openPacket(packetPath, packet), 0);
    PacketIndex index;
    ASSERT_EQ(indexPacket(sourceOf(packet), index), INDEX_OK);
    ASSERT_EQ(deleteMessages(packet, index, {false, true, false}), REWRITE_DONE);
  }
  EXPECT_EQ(crashmailReadCount(tmp.path, packetPath), 2);
  // What crashmail tossed and exported again holds the two kept messages.
  OpenPacket tossed;
  ASSERT_EQ(openPacket(tmp / "tossed/01c20010.out", tossed), 0);
  PacketIndex index;
  ASSERT_EQ(indexPacket(sourceOf(tossed), index), INDEX_OK);
  ASSERT_EQ(index.messages.size(), 2u);
  EXPECT_EQ(subjectOf(index, index.messages[0]), SUBJECTS[0]);
  EXPECT_EQ(subjectOf(index, index.messages[1]), SUBJECTS[2]);
}
