// The index reader on small index files that the tests lay out byte by byte,
// as another program's compiler would: both count conventions, points with
// and without their entry, keyword lines, the newest file, broken offsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "ftn/address.h"
#include "nodelist/lookup.h"
#include "nodelist_screens/node_lookup.h"
#include "support/nodelist_setup.h"
#include "support/outbound_setup.h"
#include "support/test_support.h"

using namespace talmir;
using namespace talmir::testing;
using nodelist::NodeInfo;

namespace {

const std::string NODELIST =
    ";A test nodelist\r\n"
    "Zone,2,Zone_Two,Europe,Zed_Zoner,1-1-1,300,CM\r\n"
    "Host,450,Net_450,Town,Hal_Host,2-2-2,9600,XA\r\n"
    "Hub,1,The_Hub,Town,Hugo_Hub,3-3-3,33600,CM,V34\r\n"
    ",16,Plain_Node,Village,Nina_Node,4-4-4,300,U,INA:x_y.example\r\n";
const std::string POINTS = "Boss,2:450/16\r\n,7,A_Point,Village,Pia_Point,-Unpublished-,300\r\n";

const uint32_t ZONE_LINE = uint32_t(NODELIST.find("Zone"));
const uint32_t HOST_LINE = uint32_t(NODELIST.find("Host"));
const uint32_t HUB_LINE = uint32_t(NODELIST.find("Hub"));
const uint32_t NODE_LINE = uint32_t(NODELIST.find(",16"));
const uint32_t POINT_LINE = (1u << 24) | uint32_t(POINTS.find(",7"));  // file 1

void le16(std::string& b, size_t at, uint32_t v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char((v >> 8) & 0xFF);
}
void le32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
size_t grow(std::string& b, size_t size) {
  size_t at = b.size();
  b.resize(at + size, '\xEE');  // bytes no reader should care about
  return at;
}

// Lays out the index for the two lists. `less` writes every count as the
// number of entries less one (the other convention). No end entries: a
// reader must find every entry either way.
struct IndexLayout {
  bool less = false;
  std::string nodelistName, pointsName;

  uint16_t count(size_t n) const { return uint16_t(less ? n - 1 : n); }

  size_t branchTable(std::string& b, const std::vector<std::pair<uint16_t, size_t>>& entries) const {
    size_t at = grow(b, entries.size() * 14);
    for (size_t i = 0; i < entries.size(); ++i) le16(b, at + i * 14, entries[i].first);
    return at;
  }
  void linkBranch(std::string& b, size_t entry, size_t n, size_t table) const {
    le16(b, entry + 8, count(n));
    le32(b, entry + 10, uint32_t(table));
  }
  size_t leafTable(std::string& b, const std::vector<std::pair<uint16_t, uint32_t>>& leaves) const {
    size_t at = grow(b, leaves.size() * 8);
    for (size_t i = 0; i < leaves.size(); ++i) {
      le16(b, at + i * 8, leaves[i].first);
      le32(b, at + i * 8 + 4, leaves[i].second);
    }
    return at;
  }

  std::string bytes() const {
    std::string b(75, '\xEE');
    size_t files = grow(b, 16);
    size_t strings = grow(b, 0);
    le16(b, 51, 2);  // the file count is a plain number of entries
    le32(b, 53, uint32_t(files));
    le32(b, 59, uint32_t(strings));
    le16(b, files + 6, 0);
    b += nodelistName + '\0';
    le16(b, files + 8 + 6, uint16_t(nodelistName.size() + 1));
    b += pointsName + '\0';
    size_t zones = branchTable(b, {{1, 0}, {2, 0}});  // zone 1 has no nets
    le16(b, 63, count(2));
    le32(b, 65, uint32_t(zones));
    linkBranch(b, zones, 1, leafTable(b, {{0, 0xFFFFFFFF}}));  // never reached: no net table
    size_t nets = branchTable(b, {{2, 0}, {450, 0}});
    linkBranch(b, zones + 14, 2, nets);
    linkBranch(b, nets, 1, leafTable(b, {{0, ZONE_LINE}}));
    linkBranch(b, nets + 14, 3, leafTable(b, {{0, HOST_LINE}, {1, HUB_LINE}, {16, NODE_LINE}}));
    size_t bosses = grow(b, 18);
    le16(b, 69, count(1));
    le32(b, 71, uint32_t(bosses));
    le16(b, bosses, 2);
    le16(b, bosses + 2, 450);
    le16(b, bosses + 4, 16);
    le16(b, bosses + 12, count(1));
    le32(b, bosses + 14, uint32_t(leafTable(b, {{7, POINT_LINE}})));
    return b;
  }
};

struct IndexReaderTest : ::testing::Test {
  TempDir tmp;
  void SetUp() override {
    useTemporaryOutbound(tmp.path);
    useNodelistDir(tmp.path);
    writeFile(tmp / "NODELIST.017", NODELIST);
    writeFile(tmp / "POINTS.017", POINTS);
  }
  void TearDown() override { forgetTemporaryOutbound(); }

  void writeIndex(const std::string& name, bool less = false) {
    writeFile(tmp / name, IndexLayout{less, tmp / "NODELIST.017", tmp / "POINTS.017"}.bytes());
  }
  static NodeInfo find(const std::string& text) {
    NodeInfo info;
    EXPECT_EQ(nodelist::lookupIndex(ftn::parseAddress(text, true), info), nodelist::LOOKUP_FOUND) << text;
    return info;
  }
  static bool missing(const std::string& text) {
    NodeInfo info;
    info.systemName = "untouched";
    bool notFound = nodelist::lookupIndex(ftn::parseAddress(text, true), info) == nodelist::LOOKUP_NOT_FOUND;
    EXPECT_EQ(info.systemName, "untouched") << text;
    return notFound;
  }
};

}  // namespace

TEST_F(IndexReaderTest, EveryEntryIsFoundWithEitherCountConvention) {
  for (bool less : {false, true}) {
    SCOPED_TRACE(less ? "count less one" : "count of entries");
    writeIndex("nodelist.i17", less);
    EXPECT_EQ(find("2:2/0").sysop, "Zed Zoner");
    EXPECT_EQ(find("2:450/0").systemName, "Net 450");
    EXPECT_EQ(find("2:450/1").systemName, "The Hub");
    EXPECT_EQ(find("2:450/16").systemName, "Plain Node");
    EXPECT_EQ(find("2:450/16.7").systemName, "A Point");
    EXPECT_TRUE(missing("2:450/2"));
    EXPECT_TRUE(missing("2:451/1"));
    EXPECT_TRUE(missing("1:1/1"));  // a zone without nets
    EXPECT_TRUE(missing("3:450/1"));
  }
}

TEST_F(IndexReaderTest, KeywordAndOrdinaryLinesAndTheirFields) {
  writeIndex("nodelist.i17");
  NodeInfo hub = find("450/1");  // zone from the own address
  EXPECT_EQ(hub.addressText, "2:450/1 (Hub)");
  EXPECT_EQ(hub.keyword, "Hub");
  EXPECT_EQ(hub.location, "Town");
  EXPECT_EQ(hub.sysop, "Hugo Hub");
  EXPECT_EQ(hub.phone, "3-3-3");
  EXPECT_EQ(hub.nodeFlags, "33600,CM,V34");
  EXPECT_EQ(hub.source, nodelist::SOURCE_INDEX);

  NodeInfo node = find("16");  // zone and net from the own address
  EXPECT_EQ(node.addressText, "2:450/16");
  EXPECT_EQ(node.keyword, "");
  EXPECT_EQ(node.nodeFlags, "300,U,INA:x_y.example");  // underscores kept in the flags
}

TEST_F(IndexReaderTest, PointsWithAndWithoutTheirEntry) {
  writeIndex("nodelist.i17");
  NodeInfo point = find("2:450/16.7");
  EXPECT_EQ(point.addressText, "2:450/16.7");
  EXPECT_EQ(point.sysop, "Pia Point");
  EXPECT_EQ(point.phone, "-Unpublished-");
  // No entry for the point, or none for its boss: the node it belongs to.
  EXPECT_EQ(find("2:450/16.8").addressText, "2:450/16");
  EXPECT_EQ(find("2:450/1.3").addressText, "2:450/1 (Hub)");
  EXPECT_TRUE(missing("2:450/99.1"));
}

TEST_F(IndexReaderTest, TheHighestNumberedIndexIsRead) {
  writeIndex("NODELIST.I23");
  writeFile(tmp / "nodelist.i07", std::string(200, '\0'));  // an old one, empty
  writeFile(tmp / "nodelist.i5", "not a day number");
  EXPECT_EQ(find("2:450/1").sysop, "Hugo Hub");
  writeFile(tmp / "Nodelist.i99", std::string(200, '\0'));
  EXPECT_TRUE(missing("2:450/1"));
}

TEST_F(IndexReaderTest, NothingWithoutNlpathADomainOrAnIndex) {
  EXPECT_TRUE(missing("2:450/1"));  // no index yet
  writeIndex("nodelist.i17");
  config::settings.nodelistEnabled = false;
  EXPECT_TRUE(missing("2:450/1"));
  config::settings.nodelistEnabled = true;
  EXPECT_TRUE(missing("7:450/1"));  // no domain lists zone 7
}

TEST_F(IndexReaderTest, BrokenIndexesReadAsNotFound) {
  const std::string good = IndexLayout{false, tmp / "NODELIST.017", tmp / "POINTS.017"}.bytes();
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    int width;
  };
  // Where the good index keeps what: zone table at 65, boss table at 71, file table at 53.
  const uint32_t zones = uint32_t(uint8_t(good[65]) | uint8_t(good[66]) << 8);
  const uint32_t nets = uint32_t(uint8_t(good[zones + 14 + 10]) | uint8_t(good[zones + 14 + 11]) << 8);
  const uint32_t nodes450 = uint32_t(uint8_t(good[nets + 14 + 10]) | uint8_t(good[nets + 14 + 11]) << 8);
  const Case cases[] = {
      {"zone table beyond the file", 65, 0x7FFFFFF0, 4},
      {"net table beyond the file", zones + 14 + 10, 0xFFFFFFF0, 4},
      {"node table beyond the file", nets + 14 + 10, 0x00FFFFFF, 4},
      {"file index beyond the file table", nodes450 + 8 + 4, (5u << 24) | HUB_LINE, 4},
      {"locator beyond the nodelist", nodes450 + 8 + 4, 0x00FFFFF0, 4},
      {"locator inside a line", nodes450 + 8 + 4, HUB_LINE + 3, 4},
      {"file table beyond the file", 53, 0xFFFFFF00, 4},
      {"name offset beyond the file", 75 + 6, 0xFFFF, 2},
      {"string base beyond the file", 59, 0xFFFFFFF0, 4},
  };
  for (const Case& c : cases) {
    std::string broken = good;
    if (c.width == 2)
      le16(broken, c.at, c.value);
    else
      le32(broken, c.at, c.value);
    writeFile(tmp / "nodelist.i17", broken);
    EXPECT_TRUE(missing("2:450/1")) << c.what;
  }
  // A count far beyond the file: only the entries that are there are searched.
  std::string huge = good;
  le16(huge, nets + 14 + 8, 0xFFFF);
  writeFile(tmp / "nodelist.i17", huge);
  EXPECT_EQ(find("2:450/1").sysop, "Hugo Hub");
  EXPECT_TRUE(missing("2:450/2"));
  for (size_t size : {size_t(0), size_t(40), size_t(74)}) {
    writeFile(tmp / "nodelist.i17", good.substr(0, size));
    EXPECT_TRUE(missing("2:450/1")) << "index of " << size << " bytes";
  }
}

TEST_F(IndexReaderTest, ShortLongAndLfOnlyLines) {
  writeIndex("nodelist.i17");
  const std::string longFlags(300, 'F');
  writeFile(tmp / "NODELIST.017", NODELIST.substr(0, HUB_LINE) + "Hub,1,Short_Line\n" +
                                      std::string(NODE_LINE - HUB_LINE - 18, ';') + "\n" +
                                      ",16,Long,Place,Sysop,Phone," + longFlags + "\r\n");
  NodeInfo shortLine = find("2:450/1");
  EXPECT_EQ(shortLine.systemName, "Short Line");
  EXPECT_EQ(shortLine.location, "");
  EXPECT_EQ(shortLine.nodeFlags, "");
  NodeInfo longLine = find("2:450/16");
  // The line is read up to 255 bytes and the flags kept to 78 characters.
  EXPECT_EQ(longLine.nodeFlags, std::string(78, 'F'));
  EXPECT_EQ(longLine.phone, "Phone");
}

TEST_F(IndexReaderTest, LookupNodeTellsNamesFromAddresses) {
  for (const char* name : {"Smith", "1:Smith", "2:smith jr", "z"})
    EXPECT_TRUE(nodelist::isNameText(name)) << name;
  for (const char* address : {"2:450/1", "450/1", "16", ".7", "2: Smith", "", "1:"})
    EXPECT_FALSE(nodelist::isNameText(address)) << address;
  writeIndex("nodelist.i17");
  NodeInfo info;
  ASSERT_EQ(nodelist::lookupNode("2:450/16.7", info), nodelist::LOOKUP_FOUND);
  EXPECT_EQ(info.sysop, "Pia Point");
}
