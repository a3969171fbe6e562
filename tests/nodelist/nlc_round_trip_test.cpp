// The real talmir-nlc compiles lists into a temporary nodelist directory and
// the lookup reads back what it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ftn/address.h"
#include "nodelist/compiler.h"
#include "nodelist/lookup.h"
#include "support/nodelist_setup.h"
#include "support/outbound_setup.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

using namespace talmir;
using namespace talmir::testing;
using nodelist::NodeInfo;

namespace {

const std::string NODELIST = withListCrc(
    ";A FidoNet Nodelist for Friday, January 17, 2025 -- Day number 017 : 12345\r\n"
    ";A\r\n"
    "Zone,2,Europe_Zone_Coordinator,Brussels,Zed_Smith,32-2-555-0100,33600,CM,XA,IBN:z2.example\r\n"
    "Region,24,Germany,Berlin,Rita_Region,-Unpublished-,300,INA:r24.example\r\n"
    ",1,Region_Node,Potsdam,ANNA_SMITH,49-331-1,9600,CM\r\n"
    "Host,2448,Berlin_Net,Berlin,Hans_Host,49-30-100,33600,CM\n"
    "Hub,100,Berlin_Hub,Berlin,Hubert_Schmidt,49-30-200,33600,CM,XA\r\n"
    ",101,Plain_Node,Spandau,Karl_Smithson,49-30-201,300,\r\n"
    "Pvt,102,Private_Box,Mitte,anna_smith,-Unpublished-,300,INA:p.example,IBN\r\n"
    "Hold,103,Holding,Wedding,Otto_Hold,49-30-203,300\r\n"
    "Down,104,Down_Under,Pankow,Doris_Down,49-30-204,300\r\n"
    "\r\n"
    "Weird,105,Unknown_Keyword,Nowhere,Nobody,0,300\r\n"
    "Hub,10x,Bad_Number,Nowhere,Nobody,0,300\r\n"
    ",101,Repeated,Nowhere,Nobody,0,300\r\n"
    ",106,Short\r\n"
    "Zone,1,North_America,Somewhere,Zoe_Smith,1-555-0100,33600,CM\r\n"
    "Host,2448,Same_Net_Number,Elsewhere,Sam_Same,1-555-0101,300\r\n"
    "\x1a");
const std::string POINTS =
    ";S point list\r\n"
    "Boss,2:2448/101\r\n"
    ",1,Point_One,Spandau,Pete_Smith,-Unpublished-,300\r\n"
    "Point,2,Point_Two,Spandau,Paula_Point,-Unpublished-,300,INA:pp.example\r\n"
    "Boss,2:2448/999\r\n"
    ",1,Orphan_Point,Nowhere,Olga_Orphan,-Unpublished-,300\r\n";

struct Expected {
  const char* address;
  const char* addressText;
  const char* systemName;
  const char* sysop;
  const char* flags;
};

const Expected EVERY_NODE[] = {
    {"2:2/0", "2:2/0 (Zone)", "Europe Zone Coordinator", "Zed Smith", "33600,CM,XA,IBN:z2.example"},
    {"2:24/0", "2:24/0 (Region)", "Germany", "Rita Region", "300,INA:r24.example"},
    {"2:24/1", "2:24/1", "Region Node", "ANNA SMITH", "9600,CM"},
    {"2:2448/0", "2:2448/0 (Host)", "Berlin Net", "Hans Host", "33600,CM"},
    {"2:2448/100", "2:2448/100 (Hub)", "Berlin Hub", "Hubert Schmidt", "33600,CM,XA"},
    {"2:2448/101", "2:2448/101", "Plain Node", "Karl Smithson", "300,"},
    {"2:2448/102", "2:2448/102 (Pvt)", "Private Box", "anna smith", "300,INA:p.example,IBN"},
    {"2:2448/103", "2:2448/103 (Hold)", "Holding", "Otto Hold", "300"},
    {"2:2448/104", "2:2448/104 (Down)", "Down Under", "Doris Down", "300"},
    {"2:2448/106", "2:2448/106", "Short", "", ""},
    {"1:1/0", "1:1/0 (Zone)", "North America", "Zoe Smith", "33600,CM"},
    {"1:2448/0", "1:2448/0 (Host)", "Same Net Number", "Sam Same", "300"},
    {"2:2448/101.1", "2:2448/101.1", "Point One", "Pete Smith", "300"},
    {"2:2448/101.2", "2:2448/101.2 (Point)", "Point Two", "Paula Point", "300,INA:pp.example"},
    {"2:2448/999.1", "2:2448/999.1", "Orphan Point", "Olga Orphan", "300"},
};

struct NlcTest : ::testing::Test {
  TempDir root;
  std::string nl;  // the nodelist directory
  void SetUp() override {
    useTemporaryOutbound(root.path);
    nl = root / "nl/";
    writeFile(nl + "README", "");
    useNodelistDir(nl);
  }
  void TearDown() override { forgetTemporaryOutbound(); }

  static NodeInfo lookup(const std::string& address) {
    NodeInfo info;
    EXPECT_EQ(nodelist::lookupIndex(ftn::parseAddress(address, false), info), nodelist::LOOKUP_FOUND)
        << address;
    return info;
  }
  static std::vector<std::string> sysopsNamed(const std::string& path, const std::string& name) {
    std::vector<std::string> found;
    for (const NodeInfo& match : nodelist::findUsers(path, name)) found.push_back(match.addressText);
    std::sort(found.begin(), found.end());
    return found;
  }
  // The nodelist directory but its README.
  std::vector<std::string> names() const {
    auto all = listNames(nl);
    all.erase(std::find(all.begin(), all.end(), "README"));
    return all;
  }
};

}  // namespace

TEST_F(NlcTest, EveryNodeOfTheListsIsFoundWithItsFields) {
  RunResult r = compileNodelist(nl, NODELIST, POINTS);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, nl + "NODELIST.017: 2 zones, 5 nets, 12 nodes, 3 points, 3 lines skipped\nwrote " + nl +
                       "nodelist.i17 and " + nl + "nodelist.u17\n");
  EXPECT_EQ(r.err, nl + "NODELIST.017:13: unknown keyword \"Weird\", skipped\n" + nl +
                       "NODELIST.017:14: no number, skipped\n" + nl +
                       "NODELIST.017:15: 2:2448/101 is listed already, skipped\n");
  for (const Expected& e : EVERY_NODE) {
    SCOPED_TRACE(e.address);
    NodeInfo info = lookup(e.address);
    EXPECT_EQ(info.addressText, e.addressText);
    EXPECT_EQ(info.systemName, e.systemName);
    EXPECT_EQ(info.sysop, e.sysop);
    EXPECT_EQ(info.nodeFlags, e.flags);
  }
  NodeInfo info;
  for (const char* absent : {"2:2448/105", "2:2448/107", "3:2448/0", "2:2449/0"})
    EXPECT_EQ(nodelist::lookupIndex(ftn::parseAddress(absent, false), info), nodelist::LOOKUP_NOT_FOUND)
        << absent;
}

TEST_F(NlcTest, ANameFindsEverySysopOfThatNameInAnyCase) {
  ASSERT_EQ(compileNodelist(nl, NODELIST, POINTS).exitCode, 0);
  const std::vector<std::string> annas = {"2:24/1", "2:2448/102 (Pvt)"};
  for (const char* name : {"Anna Smith", "anna smith", "ANNA SMITH", "aNNa"})
    EXPECT_EQ(sysopsNamed(nl + "nodelist.u17", name), annas) << name;
  EXPECT_EQ(sysopsNamed(nl + "nodelist.u17", "p"),
            (std::vector<std::string>{"2:2448/101.1", "2:2448/101.2 (Point)"}));
  // The surname (the line's first word) is matched from its start as the name is.
  EXPECT_EQ(sysopsNamed(nl + "nodelist.u17", "Smith"),
            (std::vector<std::string>{"1:1/0 (Zone)", "2:2/0 (Zone)", "2:24/1", "2:2448/101", "2:2448/101.1",
                                      "2:2448/102 (Pvt)"}));
  EXPECT_EQ(readLines(nl + "nodelist.u17").front(), "Smith Zoe Smith,1:1/0");
}

TEST_F(NlcTest, ZippedListsAreKeptInsideTheIndex) {
  writeFile(nl + "src/NODELIST.017", NODELIST);
  ASSERT_EQ(runShell("cd " + shellQuote(nl + "src") +
                     " && zip -q NODELIST.Z17 NODELIST.017 && rm NODELIST.017 && echo ok"),
            "ok\n");
  writeFile(nl + "nodelist.nl17", "a copy an earlier version kept");
  RunResult r = runNlc({"src/NODELIST.Z17", "nodelist"}, nl);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(names(), (std::vector<std::string>{"nodelist.i17", "nodelist.u17", "src"}));
  EXPECT_NE(readFile(nl + "nodelist.i17").find(std::string(nodelist::listBody(NODELIST))), std::string::npos);
  for (const Expected& e : EVERY_NODE)
    if (std::string(e.address).find('.') == std::string::npos) EXPECT_EQ(lookup(e.address).sysop, e.sysop);

  writeFile(nl + "src/NODELIST.Z24", "PK\x03\x04 but no archive");
  r = runNlc({"src/NODELIST.Z24", "nodelist"}, nl);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("unzip could not unpack src/NODELIST.Z24"), std::string::npos) << r.err;
  EXPECT_EQ(names(), (std::vector<std::string>{"nodelist.i17", "nodelist.u17", "src"}));
}

// Lists that are not whole are refused, whatever else they hold, and the
// last good index and user list stay as they were.
TEST_F(NlcTest, AListCutShortIsRefusedAndTheOldPairStays) {
  ASSERT_EQ(compileNodelist(nl, NODELIST).exitCode, 0);
  const std::string index = readFile(nl + "nodelist.i17"), userlist = readFile(nl + "nodelist.u17");
  const size_t hub = NODELIST.find("Hub,100");
  const std::string withoutCrc = ";A no CRC here\r\n" + NODELIST.substr(NODELIST.find('\n') + 1);
  struct Case {
    std::string text;
    std::string why;
  } cases[] = {
      {NODELIST.substr(0, hub + 20), "its last line has no line end"},
      {NODELIST.substr(0, hub), "its first line gives the CRC"},
      {withoutCrc.substr(0, withoutCrc.size() - 12), "its last line has no line end"},
  };
  for (const Case& c : cases) {
    writeFile(nl + "CUT.017", c.text);
    RunResult r = runNlc({"CUT.017", "nodelist"}, nl);
    EXPECT_EQ(r.exitCode, 1);
    const std::string message = "talmir-nlc: CUT.017: " + c.why;
    EXPECT_EQ(r.err.substr(0, message.size()), message) << r.err;
    EXPECT_EQ(readFile(nl + "nodelist.i17"), index);
    EXPECT_EQ(readFile(nl + "nodelist.u17"), userlist);
    EXPECT_EQ(lookup("2:2448/104").sysop, "Doris Down");
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"CUT.017", "NODELIST.017", "nodelist.i17", "nodelist.u17"}));
}

TEST_F(NlcTest, ANewDayReplacesTheFilesOfEveryOtherDay) {
  ASSERT_EQ(compileNodelist(nl, NODELIST).exitCode, 0);
  // Day 99 of last year, and files that are not the index's.
  for (const char* name : {"nodelist.i99", "NODELIST.U99", "nodelist.nl99", "nodelist.pl03", "nodelist.099",
                           "other.i99", "nodelist.i9"})
    writeFile(nl + name, "old");
  writeFile(nl + "NODELIST.006", withListCrc(NODELIST.substr(0, NODELIST.find("Hub,100"))));
  RunResult r = runNlc({"NODELIST.006", "nodelist"}, nl);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(names(), (std::vector<std::string>{"NODELIST.006", "NODELIST.017", "nodelist.099", "nodelist.i06",
                                               "nodelist.i9", "nodelist.u06", "other.i99"}));
  EXPECT_EQ(lookup("2:2448/0").sysop, "Hans Host");
  NodeInfo info;
  EXPECT_EQ(nodelist::lookupIndex(ftn::parseAddress("2:2448/100", false), info), nodelist::LOOKUP_NOT_FOUND);
}

TEST_F(NlcTest, FailuresKeepTheIndexInPlaceAndSayWhy) {
  ASSERT_EQ(compileNodelist(nl, NODELIST).exitCode, 0);
  const std::string index = readFile(nl + "nodelist.i17");
  writeFile(nl + "EMPTY.017", ";A nothing but comments\r\nGarbage\r\n");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"MISSING.017", "nodelist"}, 1, "talmir-nlc: cannot read MISSING.017: No such file or directory"},
      {{"EMPTY.017", "nodelist"},
       1,
       "EMPTY.017:2: no fields, skipped\ntalmir-nlc: no nodes in EMPTY.017, nothing written\n"},
      {{"NODELIST.017", "no/such/dir/nodelist"}, 1, "talmir-nlc: no directory no/such/dir/ for the output\n"},
      {{"NODELIST.017"}, 2, "talmir-nlc: a nodelist and an output base are needed\n"},
      {{"--day", "x", "NODELIST.017", "nodelist"}, 2, "talmir-nlc: not a day number: x\n"},
      {{"--domain", "a b", "NODELIST.017", "nodelist"}, 2, "talmir-nlc: not a domain name: a b\n"},
      {{"--fast", "NODELIST.017", "nodelist"}, 2, "talmir-nlc: unknown option --fast\n"},
  };
  writeFile(nl + "nodelist.txt", NODELIST);
  for (const Case& c : cases) {
    RunResult r = runNlc(c.args, nl);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message);
    EXPECT_EQ(r.out, "");
  }
  RunResult r = runNlc({"nodelist.txt", "nodelist"}, nl);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("give it with --day"), std::string::npos);
  EXPECT_EQ(readFile(nl + "nodelist.i17"), index);
  for (const std::string& name : names()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(NlcTest, DomainAndDayOptions) {
  writeFile(nl + "nodelist.txt", NODELIST);
  RunResult r = runNlc({"--domain", "fidonet", "--day", "123", "nodelist.txt", "nodelist"}, nl);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readLines(nl + "nodelist.u23").front(), "Smith Zoe Smith,1:1/0@fidonet");
  EXPECT_EQ(sysopsNamed(nl + "nodelist.u23", "zed"), (std::vector<std::string>{"2:2/0 (Zone)"}));
  EXPECT_EQ(runNlc({"--help"}, nl).out.substr(0, 16), "usage: talmir-nl");
}
