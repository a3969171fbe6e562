/*
 * Checks how the outbound layout maps FTN addresses to directories and file base names, and how
 * file names are classified and re-flavoured, using OutboundFixture's temporary tree and the
 * global domain list. Several tests then create, rename and remove files through a DirectoryCache
 * and check that later listings and case-insensitive lookups see each change. Those tests call in
 * a fixed order: create files with put or the cache calls, then list or look up. Results whose
 * order the test does not control are sorted before they are compared.
 */
#include "outbound/layout.h"

#include <algorithm>
#include <filesystem>

#include "core/result_codes.h"
#include "outbound/dir_cache.h"
#include "outbound/operations.h"
#include "outbound/polls.h"
#include "outbound_fixture.h"

namespace talmir::outbound_test {

using namespace outbound;

namespace {

// Builds a node address: point 0, in the 3D form.
ftn::FtnAddress node(uint16_t zone, uint16_t net, uint16_t nodeNumber) {
  return {zone, net, nodeNumber, 0, ftn::FORM_3D};
}
// Builds a point address, which carries the 4D form so the point number counts.
ftn::FtnAddress point(uint16_t zone, uint16_t net, uint16_t nodeNumber, uint16_t p) {
  return {zone, net, nodeNumber, p, ftn::FORM_4D};
}

}  // namespace

// Net and node are each written as four lower-case hex digits, so 450/16 becomes 01c2 and 0010,
// giving "01c20010". A point gets its own ".pnt" directory named after the boss node, and its base
// name is its point number in eight hex digits.
TEST_F(OutboundFixture, DirectoriesAndBaseNamesAreBuiltInLowerCase) {
  struct Case {
    ftn::FtnAddress address;
    std::string dir;  // relative to the temporary directory
    std::string base;
  } cases[] = {
      {node(2, 450, 16), "out/", "01c20010"},
      {point(2, 450, 16, 3), "out/01c20010.pnt/", "00000003"},
      {node(1, 1, 1), "out.001/", "00010001"},  // the own domain's other zones
      {point(3, 0xABC, 0xDEF, 0x1F), "out.003/0abc0def.pnt/", "0000001f"},
      {node(99, 5, 6), "other/", "00050006"},  // another domain's default zone: bare, as binkd has it
      {point(99, 5, 6, 1), "other/00050006.pnt/", "00000001"},
      {node(100, 5, 6), "other.064/", "00050006"},
      {node(4096, 1, 1), "", ""},  // no domain lists it
  };
  // Zone 100 is 0x64, hence "other.064/", while zone 99 is the other domain's default and stays
  // bare; an empty expected dir means no location at all.
  for (const auto& c : cases) {
    OutboundLocation location = outboundDirFor(c.address);
    EXPECT_EQ(location.dir, c.dir.empty() ? "" : tmp.path + c.dir) << ftn::formatAddress(c.address);
    EXPECT_EQ(location.baseName, c.base) << ftn::formatAddress(c.address);
  }
}

// The domain entries here are the test's own, and each case replaces the whole global list.
TEST_F(OutboundFixture, WhichDomainHasABareDirectory) {
  struct Case {
    std::vector<ftn::DomainEntry> domains;
    uint16_t zone;
    std::string dir;
  } cases[] = {
      // Listing the own zone makes the own domain, whatever its outbound name.
      {{{"fidonet", "fido", "n", "1-6"}}, 1, "fido.001/"},
      // So does the main outbound's name (older configurations list only the other zones).
      {{{"fidonet", "OUT", "n", "1"}}, 1, "out.001/"},
      {{{"any", "any", "n", "*"}}, 21, "any.015/"},
      {{{"othernet", "othernet", "n", "21,22"}}, 21, "othernet/"},
      {{{"othernet", "othernet", "n", "21,22"}}, 22, "othernet.016/"},
      // A zone or a bare directory an earlier domain has is not taken again.
      {{{"a", "aa", "n", "21"}, {"b", "bb", "n", "21-22"}}, 22, "bb.016/"},
      {{{"a", "net", "n", "21"}, {"b", "net", "n", "30"}}, 30, "net.01e/"},
      {{{"a", "..", "n", "21"}}, 21, ""},
      {{{"a", "a", "n", "21,22"}, {"b", "a.016", "n", "30"}}, 30, "a.016.01e/"},
      {{{"a", "out.015", "n", "22,21"}}, 21, "out.015.015/"},
  };
  // The assignment replaces the fixture's domains, so every case is judged on its list alone.
  for (const auto& c : cases) {
    ftn::domains = c.domains;
    std::string dir = outboundDirFor(node(c.zone, 1, 1)).dir;
    EXPECT_EQ(dir, c.dir.empty() ? "" : tmp.path + c.dir) << c.domains.back().zoneList << " " << c.zone;
    // The name round trip is checked only when a directory was produced.
    if (c.dir.empty()) continue;
    // The trailing slash is dropped so that zoneOfDirectoryName sees a bare directory name. For
    // example "othernet.016" must give back zone 22, which is 0x16.
    std::string name = c.dir.substr(0, c.dir.size() - 1);
    EXPECT_EQ(zoneOfDirectoryName(name), c.zone) << name;
  }
}

// A poll for zone 99 lands in the bare "other/" directory, and a point poll for zone 100 lands
// under "other.064/". The scan must then find both, which shows that writer and scanner agree on
// the layout.
TEST_F(OutboundFixture, NewFilesGoWhereTheScannerLooks) {
  std::string path;
  ASSERT_EQ(createPoll(node(99, 5, 6), 'c', path), core::RC_OK);
  EXPECT_EQ(path, tmp.path + "other/00050006.clo");
  ASSERT_EQ(createPoll(point(100, 5, 6, 2), 'h', path), core::RC_OK);
  EXPECT_EQ(path, tmp.path + "other.064/00050006.pnt/00000002.hlo");
  scanOutbound();
  std::vector<std::string> found;
  // Scan order is not fixed, so the formatted addresses are sorted before comparing.
  for (const auto& entry : outbound::nodes) found.push_back(ftn::formatAddress(addressOf(entry)));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"100:5/6.2", "99:5/6"}));
}

// Directories already on disk in upper case are reused as they are spelled, not created again in
// lower case, both without a cache and with one.
TEST_F(OutboundFixture, ExistingDirectoriesAreUsedUnderTheirOwnNames) {
  std::filesystem::create_directories(tmp.path + "OUT.003/01C20010.PNT");
  std::filesystem::create_directories(out + "0001000A.PNT");
  EXPECT_EQ(outboundDirFor(point(3, 450, 16, 1)).dir, tmp.path + "OUT.003/01C20010.PNT/");
  DirectoryCache cache;
  EXPECT_EQ(outboundDirFor(point(2, 1, 10, 1), &cache).dir, out + "0001000A.PNT/");

  NodeEntry entry;
  // The entry records its point directory's real spelling, and entryDirFor builds the path from
  // that name.
  entry.zone = 3, entry.net = 450, entry.node = 16, entry.point = 1, entry.form = ftn::FORM_4D;
  entry.pointDirName = "01C20010.PNT";
  EXPECT_EQ(entryDirFor(entry).dir, tmp.path + "OUT.003/01C20010.PNT/");
}

// A flow name is a flavour letter plus "lo" and a packet name is a flavour letter plus "ut";
// frozen forms end in "lo", "ux" or "ex" after a frozen letter. Bundles are two letters plus a
// digit. "alo", "!lo" and the bare "ut" have no flavour letter and match nothing.
TEST(OutboundNames, Classification) {
  struct Case {
    const char* name;
    int cls;
  } cases[] = {
      {"01c20010.clo", CLASS_FLOW},          {"01C20010.FLO", CLASS_FLOW},
      {"01c20010.ILO", CLASS_FLOW},          {"01c20010.hut", CLASS_PACKET},
      {"01c20010.SUT", CLASS_PACKET},        {"01c20010.req", CLASS_REQUEST},
      {"01c20010.XLO", CLASS_FROZEN_FLOW},   {"01c20010.vlo", CLASS_FROZEN_FLOW},
      {"01c20010.cux", CLASS_FROZEN_PACKET}, {"01c20010.REX", CLASS_FROZEN_REQUEST},
      {"01c20010.$$0", CLASS_DIAL_COUNTER},  {"01c20010.mo1", CLASS_BUNDLE},
      {"01c20010.SU9", CLASS_BUNDLE},        {"01c20010.ALO", CLASS_NONE},
      {"01c20010.bsy", CLASS_NONE},          {"01c20010.!lo", CLASS_NONE},
      {"01c20010.pnt", CLASS_NONE},          {"ut", CLASS_NONE},
  };
  for (const auto& c : cases) EXPECT_EQ(classifyOutboundFile(c.name), c.cls) << c.name;
}

// Normal flavour is spelled 'f' in flow names and 'o' in packet names, and both read back as 'N'.
TEST(OutboundNames, FlavourLetters) {
  EXPECT_EQ(flavourOfFile("01c20010.flo"), 'N');
  EXPECT_EQ(flavourOfFile("01c20010.OUT"), 'N');
  EXPECT_EQ(flavourOfFile("01c20010.hut"), 'H');
  EXPECT_EQ(flavourOfFile("01C20010.CLO"), 'C');

  struct Case {
    const char* name;
    char letter;
    const char* expected;
  } cases[] = {
      {"01c20010.hlo", 'n', "01c20010.flo"}, {"01c20010.hut", 'N', "01c20010.out"},
      {"01C20010.HUT", 'c', "01C20010.CUT"}, {"01c20010.out", 'd', "01c20010.dut"},
      {"01c20010.req", 'N', "01c20010.neq"},
  };
  // The new letter takes the case of the name it replaces, so "01C20010.HUT" with 'c' gives "CUT".
  // The first letter of the extension is swapped even for a request, giving "neq".
  for (const auto& c : cases) EXPECT_EQ(setFlavourInName(c.name, c.letter), c.expected) << c.name;

  EXPECT_EQ(flowExtension('n'), "flo");
  EXPECT_EQ(flowExtension('C'), "clo");
  EXPECT_EQ(packetExtension('N'), "out");
  EXPECT_EQ(packetExtension('i'), "iut");
  // 'X' is no flavour, so it has no flow extension.
  EXPECT_EQ(flowExtension('X'), "");
}

// Flow extensions freeze by swapping the letter (f to v, c to u, h to x, i to y, d to z), while
// packets and requests swap their last letter to 'x'; case is kept both ways.
TEST(OutboundNames, FrozenFormsGoBothWays) {
  struct Case {
    const char* plain;
    const char* frozen;
  } cases[] = {{"flo", "vlo"}, {"CLO", "ULO"}, {"hlo", "xlo"}, {"ilo", "ylo"}, {"dlo", "zlo"},
               {"cut", "cux"}, {"OUT", "OUX"}, {"req", "rex"}, {"REQ", "REX"}};
  for (const auto& c : cases) {
    EXPECT_EQ(frozenExtension(c.plain), c.frozen);
    EXPECT_EQ(unfrozenExtension(c.frozen), c.plain);
  }
  // Names without a frozen form come back unchanged in both directions.
  EXPECT_EQ(frozenExtension("$$0"), "$$0");
  EXPECT_EQ(unfrozenExtension("mo1"), "mo1");
}

// Only regular files whose base matches the node regardless of case and whose extension has a
// class are returned. Sorting is byte order, so upper-case names come before "$" and lower case.
TEST_F(OutboundFixture, ListNodeFilesTakesTheNodesClassifiedFilesInAnyCase) {
  put("out/01C20010.CLO");
  put("out/01c20010.hut");
  put("out/01c20010.$$0");
  put("out/01c20010.bsy");  // no class
  put("out/01c20010.alo");  // no class
  put("out/01c20011.clo");  // another node
  put("out/x1c20010.clo");  // not a hexadecimal base
  std::filesystem::create_directories(out + "01c20010.pnt");
  // A directory with a packet-like name must still be left out.
  std::filesystem::create_directories(out + "01c20010.dut");  // a directory is no file
  auto files = listNodeFiles(node(2, 450, 16));
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"01C20010.CLO", "01c20010.$$0", "01c20010.hut"}));
}

// Forty files of one node across three bundle series and the dial counters must all be listed.
TEST_F(OutboundFixture, ListNodeFilesHasNoLimitOnTheirNumber) {
  for (int i = 0; i < 10; ++i) put("out/01c20010.mo" + std::to_string(i));
  for (int i = 0; i < 10; ++i) put("out/01c20010.tu" + std::to_string(i));
  for (int i = 0; i < 10; ++i) put("out/01c20010.we" + std::to_string(i));
  for (int i = 0; i < 10; ++i) put("out/01c20010.$$" + std::to_string(i));
  DirectoryCache cache;
  EXPECT_EQ(listNodeFiles(node(2, 450, 16), &cache).size(), 40u);
}

// Each change made through the cache must show in the next cached listing or lookup.
TEST_F(OutboundFixture, CacheFollowsOwnChanges) {
  put("out/01c20010.clo");
  DirectoryCache cache;
  ASSERT_EQ(listNodeFiles(node(2, 450, 16), &cache).size(), 1u);
  ASSERT_TRUE(renameOutboundFile(&cache, out + "01c20010.clo", out + "01c20010.hlo"));
  EXPECT_EQ(listNodeFiles(node(2, 450, 16), &cache), std::vector<std::string>{"01c20010.hlo"});
  ASSERT_TRUE(removeOutboundFile(&cache, out + "01c20010.hlo"));
  EXPECT_TRUE(listNodeFiles(node(2, 450, 16), &cache).empty());
  ASSERT_TRUE(ensureDirectory(&cache, out + "01c20010.pnt/"));
  // realEntryName gives back the spelling on disk for a lookup in another case.
  EXPECT_EQ(realEntryName(&cache, out, "01C20010.PNT"), "01c20010.pnt");
}

// The listing in step with every kind of change, also after it grew past the
// table it was read with, and with names another program doubled in case.
TEST_F(OutboundFixture, AListingFindsWhatItWasToldAbout) {
  // Two files whose names differ only in case are both kept on disk and both counted, as the three
  // listed files show.
  put("out/01c20010.clo");
  put("out/01C20010.CUT");
  put("out/01c20010.cut");
  put("out/out.txt");
  DirectoryCache cache;
  const std::string dir = out;
  EXPECT_EQ(realEntryName(&cache, dir, "01C20010.clo"), "01c20010.clo");
  EXPECT_EQ(realEntryName(&cache, dir, "OUT.TXT"), "out.txt");
  EXPECT_EQ(listNodeFiles(node(2, 450, 16), &cache).size(), 3u);
  // After the upper-case spelling is removed, the same lookup finds the lower-case one.
  noteEntryRemoved(&cache, dir, "01C20010.CUT");  // the other spelling is found now
  EXPECT_EQ(realEntryName(&cache, dir, "01C20010.CUT"), "01c20010.cut");
  noteEntryRenamed(&cache, dir + "01c20010.clo", dir + "01c20010.hlo");  // in its place
  noteEntryRenamed(&cache, dir + "01c20010.cut", dir + "01c20011.cut");  // another node's
  EXPECT_EQ(listNodeFiles(node(2, 450, 16), &cache), std::vector<std::string>{"01c20010.hlo"});
  EXPECT_EQ(listNodeFiles(node(2, 450, 17), &cache), std::vector<std::string>{"01c20011.cut"});
  // Two hundred extra entries make the listing grow past the size it was read with.
  for (int i = 0; i < 200; ++i)
    noteEntryAdded(&cache, dir, nodeBaseName(7, static_cast<uint16_t>(i)) + ".req", false);
  noteEntryAdded(&cache, dir, "01c20010.bsy", false);
  noteEntryRemoved(&cache, dir, "01c20010.bsy");
  noteEntryAdded(&cache, dir, "01c20010.bsy", false);  // made again where it went
  const CachedDirectory& listing = cachedDirectory(cache, dir);
  // Node 2:450/16 keeps "01c20010.hlo" and the re-added ".bsy", which makes 2 slots.
  EXPECT_EQ(slotsWithBase(listing, "01c20010").size(), 2u);
  EXPECT_EQ(slotsWithBase(listing, nodeBaseName(7, 199)).size(), 1u);
  // Lookup ignores case but matches the whole name, so a longer name with the same start does not
  // match.
  EXPECT_TRUE(entryExists(&cache, dir, "00070000.REQ"));
  EXPECT_FALSE(entryExists(&cache, dir, "00070000.req.x"));
  // Four names read at the start, 200 added and one ".bsy" give at most 205 slots. Renames reuse
  // their own slots, and re-adding the removed ".bsy" must not push the count higher.
  EXPECT_LE(listing.slots.size(), 4u + 200u + 1u);
}

}  // namespace talmir::outbound_test

namespace talmir::outbound_test {

// Both case spellings of one flow name are listed (2). Changing the flavour to crash joins them
// into one lower-case file holding both lines, 6 + 6 = 12 bytes.
TEST_F(OutboundFixture, NamesDoubledInCaseByAnotherProgramAreAllSeenAndJoined) {
  put("out/01c20010.clo", "/f/a\r\n");
  put("out/01C20010.CLO", "/f/b\r\n");
  outbound::DirectoryCache cache;
  EXPECT_EQ(outbound::listNodeFiles(ftn::FtnAddress{2, 450, 16, 0, ftn::FORM_3D}, &cache).size(), 2u);
  outbound::NodeEntry* entry = scanned("2:450/16");
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(outbound::changeFlavour(*entry, 'c', &cache), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"01c20010.clo"});
  EXPECT_EQ(text("out/01c20010.clo").size(), 12u);  // both lines
}

}  // namespace talmir::outbound_test
