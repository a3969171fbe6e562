#include "outbound/polls.h"

#include "core/result_codes.h"
#include "outbound_fixture.h"

namespace talmir::outbound_test {

using namespace outbound;

namespace {

const ftn::FtnAddress NODE_16{2, 450, 16, 0, ftn::FORM_3D};

}  // namespace

// The path createPoll answers, or its result code as text.
std::string poll(const ftn::FtnAddress& address, char flavour) {
  std::string path;
  int rc = createPoll(address, flavour, path);
  return rc == core::RC_OK ? path : "rc " + std::to_string(rc);
}

TEST_F(OutboundFixture, PollsCreateTheFlowFileOnce) {
  EXPECT_EQ(poll(NODE_16, 'c'), out + "01c20010.clo");
  EXPECT_EQ(poll(NODE_16, 'N'), out + "01c20010.flo");
  EXPECT_EQ(poll(NODE_16, 'x'), "rc 4");
  EXPECT_EQ(names(), (std::vector<std::string>{"01c20010.clo", "01c20010.flo"}));

  // An existing flow file keeps its lines and its name, whatever its case.
  put("out/01C20011.HLO", "/f/a\r\n");
  EXPECT_EQ(poll({2, 450, 17, 0, ftn::FORM_3D}, 'h'), out + "01C20011.HLO");
  EXPECT_EQ(text("out/01C20011.HLO"), "/f/a\r\n");

  // Points and other zones get their directories, in lower case.
  EXPECT_EQ(poll({2, 450, 16, 3, ftn::FORM_4D}, 'd'), out + "01c20010.pnt/00000003.dlo");
  EXPECT_EQ(poll({3, 1, 2, 5, ftn::FORM_4D}, 'i'), tmp.path + "out.003/00010002.pnt/00000005.ilo");
  EXPECT_EQ(poll({7, 1, 2, 0, ftn::FORM_3D}, 'c'), "rc 7");  // no domain lists zone 7
  EXPECT_NE(logText().find("+ "), std::string::npos);
  EXPECT_NE(logText().find("Polled 2:450/16 C: 01c20010.clo created"), std::string::npos);
}

TEST_F(OutboundFixture, PollsRequestsAndAttachesRefuseABusyNode) {
  // binkd sends the request list it saw and then deletes it: a line added meanwhile would be lost.
  put("out/01c20010.req", "FILES\r\n");
  put("out/01c20010.bsy", "4242\n");
  EXPECT_EQ(appendNodeLine(NODE_16, "NODELIST", "req", false), APPEND_BUSY);
  EXPECT_EQ(poll(NODE_16, 'c'), "rc 8");
  EXPECT_EQ(text("out/01c20010.req"), "FILES\r\n");
  EXPECT_FALSE(exists("out/01c20010.clo"));
  EXPECT_NE(logText().find("Skipped 2:450/16: Node is busy."), std::string::npos);
}

TEST_F(OutboundFixture, LinesAreAppendedWithCrLf) {
  put("files/a.zip", "a");
  EXPECT_EQ(appendNodeLine(NODE_16, "^" + tmp.path + "files/a.zip", "Hlo", true), APPEND_OK);
  EXPECT_EQ(appendNodeLine(NODE_16, tmp.path + "files/none.zip", "hlo", true), APPEND_FILE_MISSING);
  EXPECT_EQ(appendNodeLine(NODE_16, "a\r\nb", "hlo", false), APPEND_BAD_LINE);
  EXPECT_EQ(appendNodeLine(NODE_16, "", "hlo", false), APPEND_BAD_LINE);
  EXPECT_EQ(appendNodeLine({2, 0, 1, 0, ftn::FORM_3D}, "x", "hlo", false), APPEND_CANNOT_OPEN);
  EXPECT_EQ(names(), std::vector<std::string>{"01c20010.hlo"});
  EXPECT_EQ(text("out/01c20010.hlo"), "^" + tmp.path + "files/a.zip\r\n");
  // The same line again (a rerun of the same command) is there already.
  EXPECT_EQ(appendNodeLine(NODE_16, "^" + tmp.path + "files/a.zip", "hlo", true), APPEND_OK);
  EXPECT_EQ(text("out/01c20010.hlo"), "^" + tmp.path + "files/a.zip\r\n");
  // The same file without "^": the later wish holds, the file is kept once sent.
  EXPECT_EQ(appendNodeLine(NODE_16, tmp.path + "files/a.zip", "hlo", true), APPEND_OK);
  EXPECT_EQ(text("out/01c20010.hlo"), tmp.path + "files/a.zip\r\n");

  EXPECT_EQ(attachFiles(NODE_16, 'n', {tmp.path + "files/a.zip", tmp.path + "files/missing"}), 1);
  EXPECT_EQ(text("out/01c20010.flo"), tmp.path + "files/a.zip\r\n");

  put("out/01C20010.REQ", "OLD");  // its last line without its end
  EXPECT_EQ(requestFiles(NODE_16, {"NODELIST", "FILES !secret"}), 2);
  EXPECT_EQ(text("out/01C20010.REQ"), "OLD\r\nNODELIST\r\nFILES !secret\r\n");
  // What was added is logged with the node; a password is not.
  EXPECT_NE(logText().find("Attached to 2:450/16 H: ^" + tmp.path + "files/a.zip"), std::string::npos);
  EXPECT_NE(logText().find("Requested from 2:450/16: FILES !***"), std::string::npos);
  EXPECT_EQ(logText().find("secret"), std::string::npos);
}

TEST_F(OutboundFixture, ALineThatDoesNotFitLeavesNoPieceBehind) {
  put("files/a.zip", "a");
  put("files/b.zip", "b");
  const std::string first = "^" + tmp.path + "files/a.zip\r\n";
  put("out/01c20010.hlo", first);
  {
    FileSizeLimit full(first.size() + 5);
    EXPECT_EQ(appendNodeLine(NODE_16, "^" + tmp.path + "files/b.zip", "hlo", true), APPEND_CANNOT_OPEN);
  }
  // A piece of the line would name another file, and the next line would be glued to it.
  EXPECT_EQ(text("out/01c20010.hlo"), first);
}

}  // namespace talmir::outbound_test
