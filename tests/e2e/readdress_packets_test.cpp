// Readdressed packets as the new node's tosser sees them: crashmail with
// CHECKPKTDEST tosses only packets whose header names one of its addresses.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "e2e/batch_fixture.h"
#include "support/packet_bytes.h"
#include "support/tmux_session.h"

using namespace talmir::testing;

namespace {

struct ReaddressPacketsTest : BatchTest {
  std::string mail;  // crashmail's own directories

  void SetUp() override {
    BatchTest::SetUp();
    mail = root / "crashmail/";
    writeCrashmailPrefs(mail);
  }

  // Tosses a copy of the packet as `aka` with CHECKPKTDEST; answers the
  // messages read, or -1 when crashmail says nothing of them.
  int tossedAs(const std::string& aka, const std::string& packetPath) {
    const std::string& d = mail;
    std::string prefs = "SYSOP \"Sysop\"\nLOGFILE \"" + d + "check.log\"\nINBOUND \"" + d + "in\"\nOUTBOUND \"" + d +
                        "tossed\"\nTEMPDIR \"" + d + "tmp\"\nCREATEPKTDIR \"" + d + "pkt\"\nPACKETDIR \"" + d +
                        "pkt\"\nAKA " + aka + "\nDOMAIN \"FidoNet\"\nCHECKPKTDEST\nNODE 2:450/100.0 \"\" \"\"\n" +
                        "ROUTE \"*:*/*.*\" \"2:450/100.0\" " + aka + "\nNETMAIL \"NETMAIL\" " + aka + " MSG \"" + d +
                        "netmail\"\nAREA \"BAD\" " + aka + " MSG \"" + d + "bad\"\n";
    std::filesystem::remove_all(mail + "tossed");
    std::filesystem::create_directories(mail + "tossed");
    std::filesystem::remove_all(mail + "toss");
    std::filesystem::create_directories(mail + "toss");
    writeFile(mail + "check.prefs", prefs);
    writeFile(mail + "toss/12345678.pkt", readFile(packetPath));
    std::string output = runShell("crashmail SETTINGS " + shellQuote(mail + "check.prefs") + " TOSSFILE " +
                                  shellQuote(mail + "toss/12345678.pkt") + " 2>&1");
    std::smatch match;
    if (!std::regex_search(output, match, std::regex("Read messages: *([0-9]+)"))) {
      std::cerr << output;
      return -1;
    }
    return std::stoi(match[1]);
  }

  // Three netmails for 2:450/16 in crashmail's own (type 2+) packet.
  std::string crashmailPacket() {
    crashmailExport(mail, {"First", "Second", "Third"});
    return readFile(mail + "out/01c20010.out");
  }
};

}  // namespace

TEST_F(ReaddressPacketsTest, NewNodeTossesEveryMessageOfAMovedPacket) {
  const std::string packet = crashmailPacket();
  writeFile(out + "01c20010.cut", packet);
  ASSERT_EQ(tossedAs("2:450/16.0", out + "01c20010.cut"), 3);  // crashmail reads its own packet
  ASSERT_EQ(tossedAs("2:450/17.0", out + "01c20010.cut"), 0);  // and refuses it as another node
  EXPECT_EQ(run({"READRESS", "2:450/16", "2:450/17"}).exitCode, 0);
  ASSERT_TRUE(fileExists(out + "01c20011.cut"));
  EXPECT_EQ(tossedAs("2:450/17.0", out + "01c20011.cut"), 3);
  // Only the header's destination changed: the messages are the same bytes.
  EXPECT_EQ(readFile(out + "01c20011.cut").substr(58), packet.substr(58));
}

// Type 2 and 2+, to a node and to a point; frozen packets too; a moved
// packet joined to one the target has keeps the target's header.
TEST_F(ReaddressPacketsTest, HeadersOfEveryKindNameTheNewNode) {
  TestHeader plain;
  plain.password = "OLDLINK";
  TestHeader twoPlus = plain;
  twoPlus.typeTwoPlus = true;
  writeFile(out + "01c20010.cut", packetBytes(numberedMessages(2), twoPlus));
  writeFile(out + "01c20010.hux", packetBytes(numberedMessages(1), plain));
  EXPECT_EQ(run({"READRESS", "2:450/16", "2:450/17.5"}).exitCode, 0);
  const std::string point = out + "01c20011.pnt/";
  EXPECT_EQ(tossedAs("2:450/17.5", point + "00000005.cut"), 2);
  std::string moved = readFile(point + "00000005.cut");
  EXPECT_EQ(moved.substr(26, 8), std::string(8, '\0'));  // the old link's password is not handed on
  std::string frozen = readFile(point + "00000005.hux");
  EXPECT_EQ(frozen.substr(0, 58), packetHeaderBytes([] {
              TestHeader h;
              h.destNet = 450, h.destNode = 17;
              return h;
            }()));  // a type 2 header has no point: the boss's node, nothing else touched

  TestHeader target;
  target.destNode = 18;
  target.password = "NEWLINK";
  writeFile(out + "01c20012.cut", packetBytes(numberedMessages(1), target));
  writeFile(out + "01c20013.cut", packetBytes(numberedMessages(1), twoPlus));
  EXPECT_EQ(run({"READRESS", "2:450/19", "2:450/18"}).exitCode, 0);
  EXPECT_EQ(readFile(out + "01c20012.cut").substr(0, 58), packetHeaderBytes(target));
  EXPECT_EQ(tossedAs("2:450/18.0", out + "01c20012.cut"), 2);
}

namespace {

// A zip bundle holding `packet` as 12345678.pkt, made by Debian's zip.
void zipBundle(const std::string& bundlePath, const std::string& packet, const std::string& scratch) {
  std::filesystem::remove_all(scratch);
  writeFile(scratch + "12345678.pkt", packet);
  runShell("zip -j -q " + shellQuote(bundlePath) + " " + shellQuote(scratch + "12345678.pkt"));
}

// The packet of a zip bundle, unpacked by Debian's unzip.
std::string unzippedPacket(const std::string& bundlePath, const std::string& scratch) {
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  runShell("cd " + shellQuote(scratch) + " && unzip -o -j -qq " + shellQuote(bundlePath));
  return readFile(scratch + "12345678.pkt");
}

}  // namespace

// Bundles the node's flow files attach are readdressed inside too: the one
// of the node's name moves, one of another name stays where it is, and the
// new node's tosser reads every message of both. Without an unarchiver the
// bundle is moved as it is, and the run says so and fails.
TEST_F(ReaddressPacketsTest, PacketsInsideAttachedBundlesNameTheNewNode) {
  if (!fileExists("/usr/bin/zip") || !fileExists("/usr/bin/unzip")) GTEST_SKIP() << "needs zip and unzip";
  const std::string packet = crashmailPacket(), scratch = root / "scratch/";
  TestHeader plain;
  plain.password = "OLDLINK";
  const std::string other = packetBytes(numberedMessages(2), plain);
  zipBundle(out + "01c20010.mo0", packet, scratch);
  zipBundle(out + "0000fffe.su0", other, scratch);
  writeFile(out + "01c20010.flo", "^" + out + "01c20010.mo0\r\n#" + out + "0000fffe.su0\r\n");
  EXPECT_EQ(run({"READRESS", "2:450/16", "2:450/17"}).exitCode, 0) << readFile(root / "talmir.log");
  EXPECT_EQ(readFile(out + "01c20011.flo"), "^" + out + "01c20011.mo0\r\n#" + out + "0000fffe.su0\r\n");

  std::string moved = unzippedPacket(out + "01c20011.mo0", scratch);
  writeFile(root / "moved.pkt", moved);
  EXPECT_EQ(tossedAs("2:450/17.0", root / "moved.pkt"), 3);
  EXPECT_EQ(moved.substr(58), packet.substr(58));  // the messages are the same bytes
  std::string stayed = unzippedPacket(out + "0000fffe.su0", scratch);
  writeFile(root / "stayed.pkt", stayed);
  EXPECT_EQ(tossedAs("2:450/17.0", root / "stayed.pkt"), 2);
  EXPECT_EQ(stayed.substr(26, 8), std::string(8, '\0'));  // the old link's password is not handed on
  EXPECT_FALSE(fileExists(root / "TALMIR.$$$/12345678.pkt"));

  writeConfig("unarchiver zip " + (root / "no-such-unzip") + " %s\n");
  zipBundle(out + "01c20012.mo0", packet, scratch);
  const std::string before = readFile(out + "01c20012.mo0");
  writeFile(out + "01c20012.flo", "^" + out + "01c20012.mo0\r\n");
  EXPECT_EQ(run({"READRESS", "2:450/18", "2:450/19"}).exitCode, 7);
  EXPECT_EQ(readFile(out + "01c20013.mo0"), before);  // moved as it was
  EXPECT_EQ(readFile(out + "01c20013.flo"), "^" + out + "01c20013.mo0\r\n");
  EXPECT_TRUE(logContains("WARNING: the packets in " + out + "01c20012.mo0 still name the old node"));
}
