#include "outbound/operations.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "core/result_codes.h"
#include "outbound/status_text.h"
#include "outbound_fixture.h"

namespace talmir::outbound_test {

using namespace outbound;

namespace {

const ftn::FtnAddress NODE_16{2, 450, 16, 0, ftn::FORM_3D};

size_t indexOf(NodeEntry* entry) { return static_cast<size_t>(entry - outbound::nodes.data()); }

}  // namespace

TEST_F(OutboundFixture, ChangeJoinsFlowFilesAndPacketsIntoTheNewFlavour) {
  put("out/01c20010.clo", "/f/a\r\n/f/b\r\n");
  put("out/01c20010.hlo", "^/f/b\r\n/f/c\r\n");
  put("out/01c20010.out", packet('O', "one"));
  put("out/01c20010.cut", packet('C', "two"));
  put("out/01c20010.req", "FILES\r\n");
  put("out/01c20010.$$0", "\x02");
  NodeEntry* entry = scanned("2:450/16");
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(changeFlavour(*entry, 'h'), core::RC_OK);
  EXPECT_EQ(statusText(entry->status), "-----H-----R");
  EXPECT_EQ(names(),
            (std::vector<std::string>{"01c20010.$$0", "01c20010.hlo", "01c20010.hut", "01c20010.req"}));
  auto flow = text("out/01c20010.hlo");
  EXPECT_EQ(std::count(flow.begin(), flow.end(), '\n'), 3);
  for (const char* path : {"/f/a\r\n", "/f/b\r\n", "/f/c\r\n"})
    EXPECT_NE(flow.find(path), std::string::npos) << path;  // each path once
  std::string hut = text("out/01c20010.hut");
  EXPECT_EQ(hut.size(), 58u + 3u + 3u + 2u);
  EXPECT_NE(hut.find("one"), std::string::npos);
  EXPECT_NE(hut.find("two"), std::string::npos);

  ASSERT_EQ(changeFlavour(*entry, 'N'), core::RC_OK);
  EXPECT_TRUE(exists("out/01c20010.flo"));
  EXPECT_TRUE(exists("out/01c20010.out"));
  EXPECT_EQ(statusText(entry->status), "-N---------R");
}

TEST_F(OutboundFixture, ChangeReusesAnUpperCaseNameAndRefusesBadLetters) {
  put("out/01C20010.CLO", "/f/a\r\n");
  put("out/01c20010.hlo", "/f/b\r\n");
  NodeEntry* entry = scanned("2:450/16");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(changeFlavour(*entry, 'q'), core::RC_BAD_PARAMETER);
  ASSERT_EQ(changeFlavour(*entry, 'c'), core::RC_OK);
  EXPECT_EQ(names().size(), 1u);  // one crash flow file, whatever its case
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  EXPECT_EQ(changeFlavour(*entry, 'c'), core::RC_NOTHING_FOUND);
}

TEST_F(OutboundFixture, FreezeAndUnfreezeANode) {
  put("out/01c20010.clo", "/f/a\r\n");
  put("out/01c20010.cut", packet('C', "m"));
  put("out/01c20010.req", "FILES\r\n");
  put("out/01c20010.$$0", "\x01");
  NodeEntry* entry = scanned("2:450/16");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(freezeNode(*entry), 0);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"01c20010.$$0", "01c20010.cux", "01c20010.rex", "01c20010.ulo"}));
  EXPECT_EQ(entry->status.other, OtherMark::FROZEN);
  EXPECT_EQ(freezeNode(*entry), 2);  // nothing left to freeze
  EXPECT_EQ(unfreezeNode(*entry), 0);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"01c20010.$$0", "01c20010.clo", "01c20010.cut", "01c20010.req"}));
  EXPECT_EQ(entry->status, NodeStatus{});
  EXPECT_EQ(unfreezeNode(*entry), 2);

  // Through changeFlavour: X freezes into an existing frozen file, Z unfreezes.
  put("out/01c20010.ulo", "/f/old\r\n");
  EXPECT_EQ(changeFlavour(*entry, 'x'), core::RC_OK);
  EXPECT_EQ(text("out/01c20010.ulo"), "/f/old\r\n/f/a\r\n");
  EXPECT_EQ(changeFlavour(*entry, 'Z'), core::RC_OK);
  EXPECT_TRUE(exists("out/01c20010.clo"));

  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  EXPECT_EQ(freezeNode(*entry), 1);
}

TEST_F(OutboundFixture, ReaddressMovesFilesAndChecksTheTarget) {
  put("out/01c20010.cut", packet('C', "m"));
  put("out/01c20010.$$0", "\x03");
  NodeEntry* entry = scanned("2:450/16");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(readdressNode(*entry, {1, 1, 1, 0, ftn::FORM_3D}, 0), core::RC_ZONE_MUST_MATCH);
  EXPECT_EQ(readdressNode(*entry, NODE_16, 0), core::RC_IDENTICAL_ADDRESSES);
  EXPECT_EQ(readdressNode(*entry, {2, 0, 1, 0, ftn::FORM_3D}, 0), core::RC_BAD_ADDRESS);

  ASSERT_EQ(readdressNode(*entry, {2, 450, 17, 0, ftn::FORM_3D}, 0), core::RC_OK);
  EXPECT_EQ(names(), (std::vector<std::string>{"01c20010.$$0", "01c20011.cut"}));  // the counter stays
  EXPECT_EQ(ftn::formatAddress(addressOf(*entry)), "2:450/17");
  EXPECT_EQ(entry->fileName.substr(0, 8), "01c20011");

  ASSERT_EQ(readdressNode(*entry, {2, 450, 16, 1, ftn::FORM_4D}, 0), core::RC_OK);
  EXPECT_EQ(names("out/01c20010.pnt/"), (std::vector<std::string>{"00000001.cut"}));
  EXPECT_EQ(entry->pointDirName, "01c20010.pnt");
  EXPECT_EQ(entry->form, ftn::FORM_4D);

  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  EXPECT_EQ(readdressNode(*entry, {2, 450, 18, 0, ftn::FORM_3D}, 0), core::RC_INVALID_COMMAND);
}

TEST_F(OutboundFixture, ReaddressOntoAListedNodeJoinsAndRemovesTheSource) {
  put("out/01c20010.cut", packet('S', "from16"));
  put("out/01c20010.hlo", "/f/a\r\n");
  put("out/01c20011.cut", packet('T', "at17"));
  put("out/01c20011.hlo", "/f/b\r\n");
  config::settings.sortOutbound = true;
  NodeEntry* entry = scanned("2:450/16");
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(readdressNode(*entry, {2, 450, 17, 0, ftn::FORM_3D}, indexOf(entry)), core::RC_OK);
  ASSERT_EQ(outbound::nodes.size(), 1u);
  EXPECT_EQ(outbound::nodes[0].node, 17);
  EXPECT_EQ(names(), (std::vector<std::string>{"01c20011.cut", "01c20011.hlo"}));
  EXPECT_EQ(text("out/01c20011.hlo"), "/f/b\r\n/f/a\r\n");
  EXPECT_EQ(text("out/01c20011.cut"), std::string(58, 'T') + "at17from16" + std::string(2, '\0'));
}

TEST_F(OutboundFixture, KillKinds) {
  put("files/x.pkt", "x");
  put("files/y.zip", "y");
  put("files/z.zip", "z");
  const std::string odd = "files/a b;$(touch gotcha)*.zip";  // blanks and shell characters
  put(odd, "o");
  auto setUp = [&] {
    put("out/01c20010.flo", "^" + tmp.path + "files/x.pkt\r\n" + tmp.path + "files/y.zip\r\n~" + tmp.path +
                                "files/z.zip\r\n#" + tmp.path + odd + "\r\n");
    put("out/01c20010.req", "A\r\n");
    put("out/01c20010.rex", "B\r\n");
    put("out/01c20010.out", packet('O', "m"));
  };
  setUp();
  NodeEntry* entry = scanned("2:450/16");
  ASSERT_EQ(killNodeMail(indexOf(entry), KILL_REQUESTS), core::RC_OK);
  EXPECT_FALSE(exists("out/01c20010.req"));
  EXPECT_TRUE(exists("out/01c20010.rex"));
  EXPECT_FALSE(entry->status.request);

  setUp();
  entry = scanned("2:450/16");
  ASSERT_EQ(killNodeMail(indexOf(entry), KILL_MAIL), core::RC_OK);
  EXPECT_EQ(names(), std::vector<std::string>{"01c20010.req"});
  EXPECT_EQ(statusText(entry->status), "-----------R");
  EXPECT_FALSE(exists("files/x.pkt"));  // marked "^": deleted with the flow file
  EXPECT_TRUE(exists("files/y.zip"));
  EXPECT_TRUE(exists("files/z.zip"));  // marked "~": sent already, left alone
  EXPECT_FALSE(exists(odd));
  EXPECT_EQ(names("files/"), (std::vector<std::string>{"y.zip", "z.zip"}));

  setUp();
  entry = scanned("2:450/16");
  ASSERT_EQ(killNodeMail(indexOf(entry), KILL_ALL), core::RC_OK);
  EXPECT_TRUE(names().empty());
  EXPECT_TRUE(outbound::nodes.empty());
  EXPECT_EQ(killNodeMail(0, KILL_ALL), core::RC_NOTHING_FOUND);
}

TEST_F(OutboundFixture, ABusyNodeIsNeverChanged) {
  for (const char* flag : {"01c20010.bsy", "01C20010.BSY", "01c20010.csy", "01C20010.bsy"}) {
    std::filesystem::remove_all(out);
    put("out/01c20010.clo", "/f/a\r\n");
    put("out/01c20010.cut", packet('C', "m"));
    put("out/01c20011.clo", "/f/b\r\n");
    put(std::string("out/") + flag, "");
    config::settings.sortOutbound = true;
    NodeEntry* entry = scanned("2:450/16");
    ASSERT_NE(entry, nullptr);
    auto before = names();
    EXPECT_EQ(changeFlavour(*entry, 'h'), core::RC_NODE_BUSY) << flag;
    EXPECT_EQ(changeFlavour(*entry, 'x'), core::RC_NODE_BUSY) << flag;
    EXPECT_EQ(freezeNode(*entry), core::RC_NODE_BUSY) << flag;
    EXPECT_EQ(unfreezeNode(*entry), core::RC_NODE_BUSY) << flag;
    EXPECT_EQ(killNodeMail(0, KILL_ALL), core::RC_NODE_BUSY) << flag;
    EXPECT_EQ(readdressNode(*entry, {2, 450, 20, 0, ftn::FORM_3D}, 0), core::RC_NODE_BUSY) << flag;
    // A busy target refuses too.
    EXPECT_EQ(readdressNode(outbound::nodes[1], NODE_16, 1), core::RC_NODE_BUSY) << flag;
    EXPECT_EQ(names(), before) << flag;
  }
}

TEST_F(OutboundFixture, OperationsLeaveNoFlagOfTheirOwnBehind) {
  put("out/01c20010.clo", "/f/a\r\n");
  put("out/01c20010.out", packet('O', "m"));
  NodeEntry* entry = scanned("2:450/16");
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(changeFlavour(*entry, 'h'), core::RC_OK);
  ASSERT_EQ(freezeNode(*entry), core::RC_OK);
  ASSERT_EQ(unfreezeNode(*entry), core::RC_OK);
  ASSERT_EQ(readdressNode(*entry, {2, 450, 17, 0, ftn::FORM_3D}, 0), core::RC_OK);
  for (const auto& name : names()) EXPECT_EQ(name.find(".bsy"), std::string::npos) << name;
  EXPECT_EQ(names(), (std::vector<std::string>{"01c20011.hlo", "01c20011.hut"}));
}

TEST_F(OutboundFixture, TransientNamesOfAnOlderVersionAreRecoveredByTheScan) {
  // A change broken off by an older version left its transient names, which no mailer sends:
  // the scan joins them into the node's hold files, then the change goes on as usual.
  put("out/01C20010.!LO", "/f/left\r\n");
  put("out/01C20010.!UT", packet('L', "left"));
  put("out/01c20010.clo", "/f/a\r\n");
  put("out/01c20010.cut", packet('C', "m"));
  NodeEntry* entry = scanned("2:450/16");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"01c20010.clo", "01c20010.cut", "01c20010.hlo", "01c20010.hut"}));
  EXPECT_NE(logText().find("Recovered " + out + "01C20010.!LO"), std::string::npos);
  ASSERT_EQ(changeFlavour(*entry, 'h'), core::RC_OK);
  EXPECT_EQ(names(), (std::vector<std::string>{"01c20010.hlo", "01c20010.hut"}));
  EXPECT_EQ(text("out/01c20010.hlo"), "/f/left\r\n/f/a\r\n");
  EXPECT_EQ(text("out/01c20010.hut"), std::string(58, 'L') + "leftm" + std::string(2, '\0'));
}

// A packet rewrite or bundle repack killed half way leaves a temporary file
// named after its process: the next scan removes it once that process is
// gone, and leaves those of a process still running, links and other names.
TEST_F(OutboundFixture, TemporaryFilesOfAProcessThatIsGoneAreRemovedByTheScan) {
  const long dead = talmir::testing::deadProcessId();
  char deadBundle[24], liveBundle[24];
  std::snprintf(deadBundle, sizeof deadBundle, "%08lx.qza", dead);
  std::snprintf(liveBundle, sizeof liveBundle, "%08lx.qza", long(getpid()));
  const std::string deadPacket = "01c20010.qzp" + std::to_string(dead);
  const std::string livePacket = "01c20010.qzp" + std::to_string(getpid());
  put("out/01c20010.cut", packet('C', "m"));
  for (const std::string& name : {deadPacket, livePacket, std::string(deadBundle), std::string(liveBundle),
                                  std::string("01c20010.qzp0"), std::string("0000abcd.QZA")})
    put("out/" + name, "half");
  put("out/01c20010.pnt/00000001.qzp" + std::to_string(dead), "half");
  put("elsewhere", "precious");
  ASSERT_EQ(symlink((tmp.path + "elsewhere").c_str(), (out + "01c20011.qzp" + std::to_string(dead)).c_str()), 0);
  ASSERT_NE(scanned("2:450/16"), nullptr);
  std::vector<std::string> kept = {"01c20010.cut",  "01c20010.pnt", "01c20010.qzp0", "01c20011.qzp" + std::to_string(dead),
                                   "0000abcd.QZA", livePacket,     liveBundle};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names(), kept);
  EXPECT_TRUE(names("out/01c20010.pnt/").empty());
  EXPECT_EQ(text("elsewhere"), "precious");
  for (const std::string& gone : {out + deadPacket, out + deadBundle, out + "01c20010.pnt/00000001.qzp" + std::to_string(dead)})
    EXPECT_NE(logText().find("Removed " + gone + ", left unfinished by a TALMIR process that is gone"),
              std::string::npos)
        << gone;
}

}  // namespace talmir::outbound_test
