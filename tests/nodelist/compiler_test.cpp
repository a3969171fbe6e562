// talmir-nlc: what it makes of nodelist and point-list lines, and the
// program's files, messages and exit codes.
#include "nodelist/compiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ftn/address.h"
#include "nodelist/compiler_files.h"
#include "support/test_support.h"

using namespace talmir;
using namespace talmir::nodelist;
using namespace talmir::testing;

namespace {

struct Parsed {
  std::vector<std::string> entries;  // "address sysop @line"
  std::vector<std::string> reports;  // "file:line why"
  CompileCounts counts;
};

Parsed parse(const std::vector<std::string>& lists) {
  Parsed p;
  std::vector<ListedNode> listed;
  const LineReport report = [&](unsigned file, size_t line, const std::string& why) {
    p.reports.push_back(std::to_string(file) + ":" + std::to_string(line) + " " + why);
  };
  for (size_t i = 0; i < lists.size(); ++i) parseNodelist(lists[i], unsigned(i), listed, p.counts, report);
  sortListed(listed, p.counts, report);
  for (const auto& n : listed) {
    ftn::FtnAddress a{n.zone, n.net, n.node, n.point, n.isPoint ? ftn::FORM_4D : ftn::FORM_3D};
    p.entries.push_back(ftn::formatAddress(a) + " " + sysopName(n.sysop) + " @" +
                        std::to_string(n.lineNumber));
  }
  return p;
}

}  // namespace

TEST(CompilerParse, KeywordsSetZoneNetAndNode) {
  Parsed p =
      parse({";S comment\r\n"
             "Zone,2,Z,L,Zed,P,300\r\n"
             ",20,N,L,At_Zone_Level,P,300\r\n"
             "Region,24,R,L,Reg,P,300\r\n"
             ",1,N,L,In_Region,P,300\r\n"
             "Host,2448,H,L,Hostie,P,300\r\n"
             "Hub,100,H,L,Hubert,P,300\r\n"
             "pvt,5,H,L,Private,-Unpublished-,300\r\n"
             "HOLD,6,H,L,Holder,P,300\n"
             "Down,7,H,L,Downer,P,300\r\n"
             "Zone,1,Z,L,Other_Zone,P,300\r\n"
             "Host,2448,H,L,Same_Net_Other_Zone,P,300\r\n"
             "\x1a"
             ",8,After,The,End,P,300\r\n"});
  // In address order.
  EXPECT_EQ(p.entries,
            (std::vector<std::string>{"1:1/0 Other Zone @11", "1:2448/0 Same Net Other Zone @12",
                                      "2:2/0 Zed @2", "2:2/20 At Zone Level @3", "2:24/0 Reg @4",
                                      "2:24/1 In Region @5", "2:2448/0 Hostie @6", "2:2448/5 Private @8",
                                      "2:2448/6 Holder @9", "2:2448/7 Downer @10", "2:2448/100 Hubert @7"}));
  EXPECT_TRUE(p.reports.empty());
  EXPECT_EQ(p.counts.zones, 2u);
  EXPECT_EQ(p.counts.nets, 5u);  // 2:2, 2:24, 2:2448, 1:1, 1:2448
  EXPECT_EQ(p.counts.nodes, 11u);
}

TEST(CompilerParse, PointListsAndPointLines) {
  Parsed p = parse(
      {"Zone,2,Z,L,Zed,P,300\r\nHost,450,H,L,Hal,P,300\r\n,16,N,L,Nina,P,300\r\nPoint,3,P,L,Inline,P,300\r\n",
       "Boss,2:450/16\r\n,1,P,L,Pia_One,P,300\r\nPoint,2,P,L,Pia_Two,P,300\r\nBoss,450/17\r\n"
       "Pvt,1,P,L,Boss_In_Zone,P,300\r\n,0,P,L,Point_Zero,P,300\r\n"});
  EXPECT_EQ(p.entries, (std::vector<std::string>{"2:2/0 Zed @1", "2:450/0 Hal @2", "2:450/16 Nina @3",
                                                 "2:450/16.1 Pia One @2", "2:450/16.2 Pia Two @3",
                                                 "2:450/16.3 Inline @4", "2:450/17.1 Boss In Zone @5"}));
  EXPECT_EQ(p.reports, (std::vector<std::string>{"1:6 point 0"}));
  EXPECT_EQ(p.counts.points, 3u + 1u);
  EXPECT_EQ(p.counts.skipped, 1u);
}

TEST(CompilerParse, LinesItCannotReadAreReportedAndSkipped) {
  Parsed p =
      parse({",1,Before,Any,Zone,P,300\r\n"
             "Zone,2,Z,L,Zed,P,300\r\n"
             "Gateway,5,G,L,Gus,P,300\r\n"
             "no commas at all\r\n"
             ",x1,N,L,Bad_Number,P,300\r\n"
             ",65535,N,L,Too_Big,P,300\r\n"
             ",,N,L,No_Number,P,300\r\n"
             "Boss,2:450\r\n"
             ",3,Fine,L,Fine,P,300\r\n"
             ",3,Again,L,Again,P,300\r\n"
             "Zone,0,Z,L,Zero,P,300\r\n"
             "Point,1,P,L,Point_Of_Fine,P,300\r\n"});
  EXPECT_EQ(p.entries,
            (std::vector<std::string>{"2:2/0 Zed @2", "2:2/3 Fine @9", "2:2/3.1 Point Of Fine @12"}));
  EXPECT_EQ(p.reports, (std::vector<std::string>{
                           "0:1 no Zone, Region or Host line before it", "0:3 unknown keyword \"Gateway\"",
                           "0:4 no fields", "0:5 no number", "0:6 no number", "0:7 no number",
                           "0:8 no boss address", "0:11 zone 0", "0:10 2:2/3 is listed already"}));
  EXPECT_EQ(p.counts.skipped, 9u);
}

TEST(CompilerParse, DayNumberFromTheName) {
  struct Case {
    const char* name;
    int day;
  } cases[] = {{"NODELIST.017", 17},   {"/x/nodelist.365", 65}, {"NODELIST.Z17", 17}, {"nodelist.a05", 5},
               {"dir.1/NODELIST", -1}, {"nodelist.txt", -1},    {"NODELIST.1", -1},   {"NODELIST.0170", -1}};
  for (const Case& c : cases) EXPECT_EQ(dayFromName(c.name), c.day) << c.name;
}

TEST(CompilerCheck, TheCrcIsTheOneNodelistsCarry) {
  EXPECT_EQ(nodelistCrc("123456789"), 0x31C3);  // the standard check value of this CRC
  EXPECT_EQ(nodelistCrc(""), 0);
}

TEST(CompilerCheck, AListCutShortOrDamagedIsRefused) {
  const std::string body = "Zone,2,Europe,Brussels,Zed,1,300\r\n,1,Node,Town,Karl,2,300\r\n";
  const std::string crc = std::to_string(nodelistCrc(body));  // 5 digits for this text
  ASSERT_EQ(crc.size(), 5u);
  const std::string head = ";A Nodelist -- Day number 017 : " + crc + "\r\n";
  struct Case {
    std::string text;
    std::string fault;  // the start of the answer; "" when whole
  } cases[] = {
      {head + body + "\x1a", ""},
      {head + body, ""},                                  // no end-of-file mark
      {head + body + "\x1a" "after the mark", ""},        // the CRC ends at the mark
      {";A Nodelist -- Day number 017 : " + crc + "  \n" + body, ""},
      {";A Nodelist without a CRC\r\n" + body, ""},
      {body, ""},
      {"", ""},
      {head + body.substr(0, body.find('\n') + 1), "its first line gives the CRC " + crc},
      {head + body.substr(0, 20) + "\r\n", "its first line gives the CRC"},
      {head + "zone" + body.substr(4), "its first line gives the CRC"},
      {head + body.substr(0, body.size() - 10), "its last line has no line end"},
      {head + body.substr(0, body.size() - 10) + "\x1a", "its last line has no line end"},
      {";A Nodelist without a CRC\r\n" + body + ",2,Cut", "its last line has no line end"},
  };
  for (const Case& c : cases) {
    const std::string fault = listTextFault(c.text);
    EXPECT_EQ(fault.substr(0, c.fault.size()), c.fault) << c.text;
    EXPECT_EQ(fault.empty(), c.fault.empty()) << c.text;
  }
}
