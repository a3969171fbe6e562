// Deleting messages: the bytes written, and the rewrite of a packet file in
// one rename.
#include "packets/packet_rewrite.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "packets/packet_file.h"
#include "packets/packet_index.h"
#include "support/packet_bytes.h"
#include "support/test_support.h"

using namespace talmir;
using namespace talmir::packets;
using namespace talmir::testing;

namespace {

std::string without(const std::string& bytes, const std::vector<bool>& remove) {
  PacketIndex index;
  EXPECT_EQ(indexPacket(memorySource(bytes), index), INDEX_OK);
  std::string out;
  EXPECT_TRUE(writePacketWithout(memorySource(bytes), index, remove, [&](const void* data, size_t size) {
    out.append(static_cast<const char*>(data), size);
    return true;
  }));
  return out;
}

struct PacketFile : ::testing::Test {
  TempDir tmp;
  std::string path = tmp / "01c20010.cut";
  std::vector<TestMessage> messages = numberedMessages(3);
  OpenPacket packet;
  PacketIndex index;

  void open(const std::string& bytes) {
    writeFile(path, bytes);
    ASSERT_EQ(openPacket(path, packet), 0);
    ASSERT_EQ(indexPacket(sourceOf(packet), index), INDEX_OK);
  }
};

}  // namespace

TEST(PacketWithout, MessageOneOfThreeLeavesTheOthersTheHeaderAndTheMarker) {
  auto messages = numberedMessages(3);
  std::string bytes = packetBytes(messages);
  std::string out = without(bytes, {false, true, false});
  EXPECT_EQ(out, packetBytes({messages[0], messages[2]}));
  EXPECT_EQ(out.size(), bytes.size() - packedMessage(messages[1]).size());
}

struct DamagedRewrite {
  const char* name;
  std::string bytes;
  std::vector<bool> remove;
  std::string expected;
};

void PrintTo(const DamagedRewrite& c, std::ostream* out) { *out << c.name; }

class PacketWithoutDamaged : public ::testing::TestWithParam<DamagedRewrite> {};

TEST_P(PacketWithoutDamaged, IsNeverLessValidThanWhatWasRead) {
  EXPECT_EQ(without(GetParam().bytes, GetParam().remove), GetParam().expected);
}

const std::string H = packetHeaderBytes();
const std::string M0 = packedMessage(numberedMessages(2)[0]);
const std::string M1 = packedMessage(numberedMessages(2)[1]);
const std::string END(2, '\0');

INSTANTIATE_TEST_SUITE_P(
    Cases, PacketWithoutDamaged,
    ::testing::Values(
        DamagedRewrite{"MissingMarkerIsAdded", H + M0 + M1, {true, false}, H + M1 + END},
        DamagedRewrite{"HalfMarkerIsMadeWhole", H + M0 + M1 + '\0', {false, true}, H + M0 + END},
        DamagedRewrite{
            "DataAfterTheMarkerIsKept", H + M0 + M1 + END + "tail", {true, false}, H + M1 + END + "tail"},
        DamagedRewrite{
            "KeptCutMessageStaysAsItWas", H + M0 + M1.substr(0, 30), {true, false}, H + M1.substr(0, 30)},
        DamagedRewrite{
            "DeletedCutMessageGivesAMarker", H + M0 + M1.substr(0, 30), {false, true}, H + M0 + END}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PacketFile, DeletingRenamesTheNewPacketOverTheOldAndLeavesNothingElse) {
  open(packetBytes(messages));
  EXPECT_EQ(deleteMessages(packet, index, {false, true, false}), REWRITE_DONE);
  EXPECT_EQ(readFile(path), packetBytes({messages[0], messages[2]}));
  EXPECT_EQ(listNames(tmp.path), std::vector<std::string>{"01c20010.cut"});
}

TEST_F(PacketFile, DeletingEveryMessageRemovesThePacket) {
  open(packetBytes(messages));
  EXPECT_EQ(deleteMessages(packet, index, {true, true, true}), REWRITE_REMOVED);
  EXPECT_TRUE(listNames(tmp.path).empty());
}

TEST_F(PacketFile, PacketChangedSinceItWasReadIsLeftAlone) {
  open(packetBytes(messages));
  std::string grown = packetBytes(numberedMessages(4));
  writeFile(path, grown);  // the tosser added a message meanwhile
  EXPECT_EQ(deleteMessages(packet, index, {false, true, false}), REWRITE_CHANGED);
  EXPECT_EQ(deleteMessages(packet, index, {true, true, true}), REWRITE_CHANGED);
  EXPECT_EQ(readFile(path), grown);
  EXPECT_EQ(listNames(tmp.path), std::vector<std::string>{"01c20010.cut"});
}

TEST_F(PacketFile, LinkUnderTheTemporaryNameIsReplacedNeverFollowed) {
  writeFile(tmp / "elsewhere", "precious");
  ASSERT_EQ(symlink((tmp / "elsewhere").c_str(), (tmp / ("01c20010.qzp" + std::to_string(getpid()))).c_str()), 0);
  open(packetBytes(messages));
  EXPECT_EQ(deleteMessages(packet, index, {true, false, false}), REWRITE_DONE);
  EXPECT_EQ(readFile(tmp / "elsewhere"), "precious");
  EXPECT_EQ(readFile(path), packetBytes({messages[1], messages[2]}));
  EXPECT_FALSE(fileExists(tmp / ("01c20010.qzp" + std::to_string(getpid()))));
}

TEST(PacketRewriteName, IsTheNameWithQzpAndTheProcessForItsLastThreeCharacters) {
  const std::string pid = std::to_string(getpid());
  EXPECT_EQ(rewriteNameFor("/out/01c20010.cut"), "/out/01c20010.qzp" + pid);
  EXPECT_EQ(rewriteNameFor("/w/2335AA00.PKT"), "/w/2335AA00.qzp" + pid);
  EXPECT_EQ(rewriteNameFor("/w/odd.QZP"), "/w/odd.qzp" + pid);
}
