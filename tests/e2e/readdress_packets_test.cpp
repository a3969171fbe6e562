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
