// The packet reader on byte fixtures: headers of type 2 and 2+, the index of
// sound packets, and damaged ones read as far as they go.
#include <gtest/gtest.h>

#include "packets/packet_header.h"
#include "packets/packet_index.h"
#include "support/packet_bytes.h"

using namespace talmir;
using namespace talmir::packets;
using namespace talmir::testing;

namespace {

PacketIndex indexOf(const std::string& bytes, size_t blockSize = READ_BLOCK_SIZE, int expected = INDEX_OK) {
  PacketIndex index;
  EXPECT_EQ(indexPacket(memorySource(bytes), index, blockSize), expected);
  return index;
}

PacketHeader headerOf(const TestHeader& h) {
  std::string bytes = packetHeaderBytes(h);
  return parsePacketHeader(reinterpret_cast<const uint8_t*>(bytes.data()));
}

}  // namespace

TEST(PacketHeader, TypeTwoShowsThreeDimensionalAddressesAndTheDate) {
  TestHeader h;
  h.origZone = 2, h.origNet = 5020, h.origNode = 52, h.destZone = 1, h.destNet = 250, h.destNode = 12;
  PacketHeader header = headerOf(h);
  EXPECT_FALSE(header.typeTwoPlus);
  EXPECT_EQ(packetFromLine(header), "Packet from 2:5020/52 to 1:250/12");
  EXPECT_EQ(packetCreatedLine(header), "Created:    16.12.2026, 21:30:05");
  EXPECT_FALSE(header.hasPassword);
}

TEST(PacketHeader, TypeTwoPlusShowsPointsAndTheRealNetOfAPoint) {
  TestHeader h;
  h.typeTwoPlus = true;
  h.origPoint = 5;
  h.destPoint = 0;
  h.password = "SECRET";
  PacketHeader header = headerOf(h);
  EXPECT_TRUE(header.typeTwoPlus);
  // The point's header carries net -1 and its boss's net in the auxiliary net field.
  EXPECT_EQ(packetFromLine(header), "Packet from 2:450/100.5 to 2:450/16.0");
  EXPECT_TRUE(header.hasPassword);
}

TEST(PacketHeader, CapabilityWordWithoutItsCopyIsTypeTwo) {
  TestHeader h;
  h.typeTwoPlus = true;
  std::string bytes = packetHeaderBytes(h);
  bytes[40] = bytes[41] = 0;  // the byte-swapped copy is gone
  PacketHeader header = parsePacketHeader(reinterpret_cast<const uint8_t*>(bytes.data()));
  EXPECT_FALSE(header.typeTwoPlus);
  EXPECT_EQ(packetFromLine(header), "Packet from 2:450/100 to 2:450/16");
}

TEST(PacketIndex, SoundPacketIsIndexedWithItsTextsAndPlaces) {
  auto messages = numberedMessages(3);
  messages[1].from = "Joe Sysop";
  messages[1].to = "Ann Point";
  std::string bytes = packetBytes(messages);
  PacketIndex index = indexOf(bytes);
  ASSERT_EQ(index.messages.size(), 3u);
  EXPECT_EQ(index.end, PacketEnd::MARKER);
  EXPECT_EQ(index.endOffset, bytes.size() - 2);
  uint64_t at = PACKET_HEADER_SIZE;
  for (size_t i = 0; i < 3; ++i) {
    const MessageEntry& m = index.messages[i];
    EXPECT_EQ(m.offset, at);
    EXPECT_EQ(m.size, packedMessage(messages[i]).size());
    EXPECT_EQ(subjectOf(index, m), "Subject " + std::to_string(i));
    EXPECT_EQ(dateOf(index, m), "16 Dec 26  21:30:00");
    EXPECT_TRUE(m.complete);
    std::string text;
    ASSERT_TRUE(readMessageText(memorySource(bytes), m, text));
    EXPECT_EQ(text, "Text of " + std::to_string(i) + "\r");
    at += m.size;
  }
  EXPECT_EQ(fromUserOf(index, index.messages[1]), "Joe Sysop");
  EXPECT_EQ(toUserOf(index, index.messages[1]), "Ann Point");
}

TEST(PacketIndex, EveryBlockSizeGivesTheSameIndex) {
  auto messages = numberedMessages(40);
  messages[7].text = std::string(70000, 'x') + "\r";  // longer than one 64 KB read
  std::string bytes = packetBytes(messages) + "trailing";
  PacketIndex whole = indexOf(bytes);
  ASSERT_EQ(whole.messages.size(), 40u);
  EXPECT_EQ(whole.messages[7].size, packedMessage(messages[7]).size());
  for (size_t block : {1u, 2u, 7u, 13u, 4096u}) {
    PacketIndex small = indexOf(bytes, block);
    ASSERT_EQ(small.messages.size(), whole.messages.size()) << block;
    for (size_t i = 0; i < whole.messages.size(); ++i) {
      EXPECT_EQ(small.messages[i].offset, whole.messages[i].offset) << block;
      EXPECT_EQ(subjectOf(small, small.messages[i]), subjectOf(whole, whole.messages[i])) << block;
    }
    EXPECT_EQ(small.endOffset, whole.endOffset);
  }
}

TEST(PacketIndex, TextsLongerThanTheirLimitAreCutAndReadingGoesOn) {
  TestMessage m;
  m.to = std::string(36, 't');        // exactly the limit: its zero follows
  m.subject = std::string(100, 's');  // no zero within 73 bytes: the rest is read as the text
  m.text = "";
  std::string bytes = packetBytes({m});
  PacketIndex index = indexOf(bytes);
  ASSERT_EQ(index.messages.size(), 1u);
  EXPECT_EQ(toUserOf(index, index.messages[0]), std::string(36, 't'));
  EXPECT_EQ(subjectOf(index, index.messages[0]), std::string(72, 's'));
  std::string text;
  ASSERT_TRUE(readMessageText(memorySource(bytes), index.messages[0], text));
  EXPECT_EQ(text, std::string(27, 's'));  // the subject's rest up to its zero
  // The text's own zero and the first marker byte then read as the end marker.
  EXPECT_EQ(index.end, PacketEnd::MARKER);
  EXPECT_EQ(index.endOffset, bytes.size() - 3);
}

struct DamagedCase {
  const char* name;
  std::string bytes;
  int result;
  size_t messages;
  PacketEnd end;
  bool lastComplete;
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

class DamagedPacket : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedPacket, IsReadAsFarAsItGoes) {
  const DamagedCase& c = GetParam();
  PacketIndex index = indexOf(c.bytes, 5, c.result);
  if (c.result != INDEX_OK) return;
  ASSERT_EQ(index.messages.size(), c.messages);
  EXPECT_EQ(index.end, c.end);
  if (!index.messages.empty()) {
    const MessageEntry& last = index.messages.back();
    EXPECT_EQ(last.complete, c.lastComplete);
    EXPECT_LE(last.offset + last.size, c.bytes.size());
    std::string text;
    EXPECT_TRUE(readMessageText(memorySource(c.bytes), last, text));
  }
}

std::string twoMessages() { return packetHeaderBytes() + packedMessage({}) + packedMessage({}); }

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPacket,
    ::testing::Values(DamagedCase{"ShorterThanItsHeader", packetHeaderBytes().substr(0, 57), INDEX_NO_HEADER,
                                  0, PacketEnd::MISSING, true},
                      DamagedCase{"HeaderOnly", packetHeaderBytes(), INDEX_OK, 0, PacketEnd::MISSING, true},
                      DamagedCase{"EmptyPacket", packetBytes({}), INDEX_OK, 0, PacketEnd::MARKER, true},
                      DamagedCase{"NoEndMarker", twoMessages(), INDEX_OK, 2, PacketEnd::MISSING, true},
                      DamagedCase{"HalfAnEndMarker", twoMessages() + std::string(1, '\0'), INDEX_OK, 2,
                                  PacketEnd::MISSING, true},
                      DamagedCase{"CutInTheFixedPart", twoMessages() + std::string("\x02\x00\x64", 3),
                                  INDEX_OK, 3, PacketEnd::CUT_SHORT, false},
                      DamagedCase{"CutInTheSubject", twoMessages() + packedMessage({}).substr(0, 50),
                                  INDEX_OK, 3, PacketEnd::CUT_SHORT, false},
                      DamagedCase{"TextWithoutItsZero", twoMessages() + packedMessage({}).substr(0, 70),
                                  INDEX_OK, 3, PacketEnd::CUT_SHORT, false},
                      DamagedCase{"DataAfterTheEndMarker", packetBytes({{}, {}}) + "more data", INDEX_OK, 2,
                                  PacketEnd::MARKER, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The echo area and the character set each message's text names are in the
// index, so that the list shows them without reading the texts again; a
// kludge that straddles the reader's blocks is read as well.
TEST(PacketIndex, KeepsEachMessagesAreaAndCharacterSet) {
  auto messages = numberedMessages(5);
  messages[0].text = "AREA:RU.FIDO \r\x01MSGID: 2:5020/1 1\r\x01" "CHRS: CP866 2\rText\r";
  messages[1].text = "Netmail without kludges\r";
  messages[2].text = std::string(300, 'x') + "\r\x01" "CHRS: IBMPC 2\r\x01" "CODEPAGE: 850\rSEEN-BY: 1/1\r";
  messages[3].text = "AREA:" + std::string(70, 'A') + "\r\x01" "CHRS: UTF-8 4\r";
  messages[4].text = "\x01" "CHRS: NOSUCH 2\rarea:lower case is no area\r";
  const std::string bytes = packetBytes(messages);
  for (size_t block : {size_t(READ_BLOCK_SIZE), size_t(1), size_t(5), size_t(64)}) {
    PacketIndex index = indexOf(bytes, block);
    ASSERT_EQ(index.messages.size(), 5u);
    const auto& m = index.messages;
    EXPECT_EQ(areaOf(index, m[0]), "RU.FIDO") << block;
    EXPECT_EQ(charsetOf(m[0], charset::Charset::LATIN1), charset::Charset::CP866) << block;
    EXPECT_EQ(areaOf(index, m[1]), "") << block;
    EXPECT_EQ(m[1].charset, NO_CHARSET) << block;
    EXPECT_EQ(charsetOf(m[1], charset::Charset::LATIN1), charset::Charset::LATIN1) << block;
    EXPECT_EQ(charsetOf(m[2], charset::Charset::LATIN1), charset::Charset::CP850) << block;
    EXPECT_EQ(areaOf(index, m[3]), std::string(AREA_MAX, 'A')) << block;
    EXPECT_EQ(charsetOf(m[3], charset::Charset::LATIN1), charset::Charset::UTF8) << block;
    EXPECT_EQ(areaOf(index, m[4]), "") << block;
    EXPECT_EQ(m[4].charset, NO_CHARSET) << block;
    // The header texts are where they were.
    for (size_t i = 0; i < m.size(); ++i) EXPECT_EQ(subjectOf(index, m[i]), messages[i].subject);
  }
}
