#include "views/node_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ftn/domains.h"
#include "outbound/node_entry.h"
#include "support/node_status.h"

using namespace talmir;
using outbound::NodeEntry;
using views::RowFormat;

namespace {

outbound::CalendarDate packDate(int day, int month, int year) {
  return outbound::CalendarDate{year, month, day};
}

NodeEntry node(uint16_t zone, uint16_t net, uint16_t nodeNumber, uint16_t point = 0) {
  NodeEntry e;
  e.zone = zone;
  e.net = net;
  e.node = nodeNumber;
  e.point = point;
  e.form = point ? ftn::FORM_4D : ftn::FORM_3D;
  e.fileCount = 3;
  e.totalSize = 1048576;
  e.fileDate = packDate(5, 3, 2024);
  e.tries = 2;
  e.status = talmir::testing::statusOf("-N-C-------R");
  return e;
}

std::string blanks(size_t n) { return std::string(n, ' '); }

const std::string TREE = "   \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4  ";  // positions 1..13

struct NodeRowTest : ::testing::Test {
  void SetUp() override {
    ftn::domains = {{"fidonet", "out", "nodelist", "1-6"}, {"othernet", "other", "other", "21-22"}};
  }
  void TearDown() override { ftn::domains.clear(); }
};

}  // namespace

TEST_F(NodeRowTest, RowsOn80And132Columns) {
  const std::vector<NodeEntry> nodes = {node(2, 450, 16)};
  struct Case {
    int cols;
    std::string expected;
  } cases[] = {
      {80,
       " fidonet      "
       "   2:450/16" +
           blanks(11) + "  3    1024 K 05.03.2024   2" + " " + "-N-C-------R" + " "},
      {132,
       " fidonet      "
       "   2:450/16" +
           blanks(12) + blanks(51) + "  3    1024 K 05.03.2024   2" + " " + "-N-C-------R" + " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cols);
    const std::string row = views::formatNodeRow(nodes, 0, RowFormat{c.cols, false});
    EXPECT_EQ(row.size(), size_t(c.cols - 2));
    EXPECT_EQ(row, c.expected);
  }
}

TEST_F(NodeRowTest, AddressForms) {
  struct Case {
    NodeEntry entry;
    bool always4d;
    std::string field;  // positions 14..36 on 132 columns
  } cases[] = {
      {node(2, 450, 16), false, "   2:450/16" + blanks(12)},
      {node(2, 450, 16), true, blanks(7) + "   2:450/16.0   "},
      {node(2, 450, 16, 7), false, "   2:450/16.7   " + blanks(7)},
      {node(2, 450, 16, 7), true, blanks(7) + "   2:450/16.7   "},
      {node(21, 5, 1234, 4321), false, "  21:5/1234.4321" + blanks(7)},
  };
  for (const Case& c : cases) {
    const std::vector<NodeEntry> nodes = {c.entry};
    const std::string row = views::formatNodeRow(nodes, 0, RowFormat{132, c.always4d});
    EXPECT_EQ(row.substr(14, 23), c.field) << c.entry.node << "." << c.entry.point;
  }
}

TEST_F(NodeRowTest, DomainShownOncePerRunThenTreeGlyph) {
  std::vector<NodeEntry> nodes = {node(1, 1, 1),  node(2, 2, 2),  node(21, 1, 1),
                                  node(30, 1, 1), node(31, 1, 1), node(2, 1, 1)};
  const std::string expected[] = {
      "fidonet      ", TREE, "othernet     ", blanks(13), TREE, "fidonet      ",
  };
  for (size_t i = 0; i < nodes.size(); ++i)
    EXPECT_EQ(views::formatNodeRow(nodes, i, RowFormat{80, false}).substr(1, 13), expected[i])
        << "entry " << i;
}

TEST_F(NodeRowTest, SizesDatesCountsAndMark) {
  struct Case {
    uint32_t size;
    uint16_t files;
    outbound::CalendarDate date;
    bool marked;
    std::string numbers;  // from position cols - 44 on 132 columns, 29 characters
  } cases[] = {
      {1048576, 3, packDate(5, 3, 2024), false, "  3    1024 K 05.03.2024   2 "},
      {1000000, 3, packDate(5, 3, 2024), false, "  3  1000000   05.03.2024   2"},
      {1000001, 3, packDate(5, 3, 2024), false, "  3     976 K 05.03.2024   2 "},
      {0, 1, packDate(31, 12, 1999), true, "  1       0   31.12.1999   2 "},
      {999999, 999, packDate(1, 1, 1980), false, "999  999999   01.01.1980   2 "},
  };
  for (const Case& c : cases) {
    NodeEntry e = node(2, 450, 16);
    e.totalSize = c.size;
    e.fileCount = c.files;
    e.fileDate = c.date;
    e.marked = c.marked;
    const std::vector<NodeEntry> nodes = {e};
    const std::string row = views::formatNodeRow(nodes, 0, RowFormat{132, false});
    EXPECT_EQ(row.substr(88, 29), c.numbers) << c.size;
    EXPECT_EQ(row[0], c.marked ? '\x04' : ' ');
    EXPECT_EQ(row.substr(117, 12), "-N-C-------R");
  }
}

TEST_F(NodeRowTest, On80ColumnsTheFileCountCoversTheAddressLastCharacter) {
  NodeEntry e = node(65535, 65535, 65535, 65535);
  e.fileCount = 123;
  const std::vector<NodeEntry> nodes = {e};
  const std::string row = views::formatNodeRow(nodes, 0, RowFormat{80, false});
  EXPECT_EQ(row.substr(14, 23),
            "65535:65535/65535.6553"
            "1");
  EXPECT_EQ(row.substr(36, 3), "123");
  const std::string wide = views::formatNodeRow(nodes, 0, RowFormat{132, false});
  EXPECT_EQ(wide.substr(14, 23), "65535:65535/65535.65535");
}

TEST(NodeRowTexts, HeaderAndEmptyList) {
  const std::string line = "\xC4";
  auto lines = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
  };
  const std::string left = lines(2) + "Domain" + lines(10) + "Address/Node" + lines(4);
  const std::string right =
      "Files" + lines(3) + "Size" + lines(6) + "Date" + lines(3) + "Tried" + lines(4) + "Status" + lines(3);
  EXPECT_EQ(views::columnHeaderText(80), left + lines(80 - 45 - 34) + right);
  EXPECT_EQ(views::columnHeaderText(132), left + lines(132 - 45 - 34) + right);

  const std::string empty80 = views::emptyListText(80);
  EXPECT_EQ(empty80, blanks(24) + "Outbound directories are empty" + blanks(24));
  EXPECT_EQ(views::emptyListText(132).find("Outbound"), size_t(50));
}

TEST(NodeRowTexts, TotalsDoNotWrap) {
  std::vector<NodeEntry> nodes(3);
  for (NodeEntry& e : nodes) {
    e.fileCount = 40000;
    e.totalSize = 3000000000u;
  }
  const views::ListTotals t = views::listTotals(nodes);
  EXPECT_EQ(t.nodes, 3);
  EXPECT_EQ(t.files, 120000u);
  EXPECT_EQ(t.bytes, 9000000000ull);
}
