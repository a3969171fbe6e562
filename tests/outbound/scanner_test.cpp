#include "outbound/scanner.h"

#include <algorithm>
#include <filesystem>

#include "outbound/layout.h"
#include "outbound/status_text.h"
#include "outbound_fixture.h"

namespace talmir::outbound_test {

using namespace outbound;

TEST_F(OutboundFixture, StatusPositionsFromFileNames) {
  struct Case {
    std::vector<std::string> files;
    const char* status;
  } cases[] = {
      {{"01C20010.CLO", "01C20010.HUT"}, "---C-H------"},
      {{"01c20010.out", "01c20010.flo"}, "-N----------"},
      {{"01c20010.req"}, "-----------R"},
      {{"01c20010.hux"}, "F-----------"},
      {{"01c20010.rex"}, "F-----------"},
      {{"01c20010.xlo"}, "F-----------"},
      {{"01c20010.$$0"}, "------------"},
      {{"01c20010.$$2"}, "------------"},
      {{"01c20010.$$5"}, "$-----------"},
      {{"01c20010.alo", "01c20010.dut", "01c20010.iut"}, "A------D-I--"},
      {{"01c20010.bsy", "01c20010.txt"}, nullptr},  // nothing of interest: no entry
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    for (const auto& f : c.files) put("out/" + f);
    NodeEntry* entry = scanned("2:450/16");
    if (!c.status) {
      EXPECT_TRUE(outbound::nodes.empty()) << c.files[0];
      continue;
    }
    ASSERT_NE(entry, nullptr) << c.files[0];
    EXPECT_EQ(outbound::nodes.size(), 1u);
    EXPECT_EQ(statusText(entry->status), c.status) << c.files[0];
  }
}

TEST_F(OutboundFixture, NoConnectCountComesFromTheCounterFile) {
  put("out/01c20010.$$0", std::string("\x05\x01", 2));
  put("out/01c20011.$$0", "");  // unreadable count: 0
  NodeEntry* entry = scanned("2:450/16");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->tries, 0x105);
  EXPECT_EQ(entry->status, NodeStatus{});
  ASSERT_NE(entryOf("2:450/17"), nullptr);
  EXPECT_EQ(entryOf("2:450/17")->tries, 0);
}

TEST_F(OutboundFixture, PointDirectoriesAndKeepClean) {
  put("out/01C20010.PNT/00000003.CUT");
  std::filesystem::create_directories(out + "01c20011.pnt");
  NodeEntry* entry = scanned("2:450/16.3");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->form, ftn::FORM_4D);
  EXPECT_EQ(entry->pointDirName, "01C20010.PNT");
  EXPECT_EQ(entry->fileName, "00000003.CUT");
  EXPECT_EQ(statusText(entry->status), "---C--------");
  EXPECT_TRUE(exists("out/01c20011.pnt"));  // keepClean off

  config::settings.keepClean = true;
  scanOutbound();
  EXPECT_FALSE(exists("out/01c20011.pnt"));
  EXPECT_TRUE(exists("out/01C20010.PNT"));
}

TEST_F(OutboundFixture, ZoneDirectoriesNeedTheirDomainsName) {
  put("out.001/00010001.clo");    // domain OUT lists zone 1: found ignoring case
  put("OUT.005/00010002.clo");    // zone 5, upper-case directory
  put("other.001/00010003.clo");  // zone 1 belongs to OUT, not to other
  put("out.000/00010004.clo");
  put("out.zzz/00010005.clo");
  put("out.007/00010006.clo");    // no domain lists zone 7
  put("out.002/00010009.clo");    // the own zone lives in the main outbound
  put("Other/00010007.clo");      // zone 99, the default zone of other
  put("other.063/0001000a.clo");  // ... and nowhere else
  put("other.064/00010008.clo");  // zone 100 of other
  put("other.064/00010008.clo");
  put("other.bsy");  // a file of that shape is no directory
  scanOutbound();
  std::vector<std::string> found;
  for (const auto& entry : outbound::nodes) found.push_back(ftn::formatAddress(addressOf(entry)));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"100:1/8", "1:1/1", "5:1/2", "99:1/7"}));
  // Mail where the mailer never looks is pointed out, once.
  std::string warning = "WARNING: " + tmp.path + "other.063 is not read: zone 99 lives in " + tmp.path +
                        "Other/, move its files there";
  scanOutbound();
  EXPECT_EQ(std::count_if(panel.begin(), panel.end(),
                          [&](const std::string& line) { return line.find(warning) != std::string::npos; }),
            1);
}

TEST_F(OutboundFixture, SortingIsByAddressWhenConfigured) {
  put("out/025800001.x");  // not an outbound shape, ignored
  put("out/025800010.x");
  put("out/02580001.clo");               // 2:600/1
  put("out/01c20064.clo");               // 2:450/100
  put("out/01c20010.clo");               // 2:450/16
  put("out.001/00010001.clo");           // 1:1/1
  put("out/01c20010.pnt/00000002.clo");  // 2:450/16.2
  config::settings.sortOutbound = true;
  scanOutbound();
  std::vector<std::string> order;
  for (const auto& entry : outbound::nodes) order.push_back(ftn::formatAddress(addressOf(entry)));
  EXPECT_EQ(order, (std::vector<std::string>{"1:1/1", "2:450/16", "2:450/16.2", "2:450/100", "2:600/1"}));

  config::settings.sortOutbound = false;
  scanOutbound();
  ASSERT_EQ(outbound::nodes.size(), 5u);
  EXPECT_EQ(outbound::nodes.back().zone, 1);  // zone directories come after the main outbound
}

TEST_F(OutboundFixture, SizesAndCountsOnlyWhenVerbose) {
  put("files/a.zip", std::string(100, 'a'));
  put("files/b.zip", std::string(20, 'b'));
  put("files/sent.zip", std::string(1000, 's'));
  put("out/01c20010.flo", "^" + tmp.path + "files/a.zip\r\n#" + tmp.path + "files/b.zip ;comment\r\n~" +
                              tmp.path + "files/sent.zip\r\n" + tmp.path + "files/missing.zip\r\n\r\n");
  put("out/01c20010.out", std::string(60, '\0'));
  put("out/01c20010.req", "FILES\r\n");

  NodeEntry* entry = scanned("2:450/16");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->fileCount, 1);
  EXPECT_EQ(entry->totalSize, 0u);

  core::appState.verbose = true;
  entry = scanned("2:450/16");
  ASSERT_NE(entry, nullptr);
  // Flow file: a.zip + b.zip (cut at ";") + missing (0 bytes); the sent line counts nothing.
  EXPECT_EQ(entry->totalSize, 100u + 20u + 60u + 7u);
  EXPECT_EQ(entry->fileCount, 3 + 1 + 1);
  EXPECT_EQ(measureOutboundFile(*entry).second, entry->fileName == "01c20010.flo" ? 3 : 1);
}

TEST_F(OutboundFixture, RemoveAndFindEntries) {
  put("out/01c20010.clo");
  put("out/01c20011.clo");
  put("out/01c20012.clo");
  config::settings.sortOutbound = true;
  scanOutbound();
  EXPECT_EQ(findNodeEntry({2, 450, 17, 0, ftn::FORM_3D}), 1);
  removeNodeEntry(1);
  ASSERT_EQ(outbound::nodes.size(), 2u);
  EXPECT_EQ(outbound::nodes[1].node, 18);
  EXPECT_EQ(findNodeEntry({2, 450, 17, 0, ftn::FORM_3D}), -1);
  removeNodeEntry(7);  // out of range: nothing
  EXPECT_EQ(outbound::nodes.size(), 2u);
}

TEST(OutboundDates, LocalDayOfAModificationTime) {
  // 2024-03-05 12:00 local time.
  std::tm tm{};
  tm.tm_year = 124, tm.tm_mon = 2, tm.tm_mday = 5, tm.tm_hour = 12, tm.tm_isdst = -1;
  EXPECT_EQ(calendarDateOf(std::mktime(&tm)), (CalendarDate{2024, 3, 5}));
}

}  // namespace talmir::outbound_test
