// The unpack, change and repack cycle with the real archivers, and what
// happens when an archiver fails or makes nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "bundle_fixture.h"
#include "bundles/bundle_archive.h"
#include "bundles/work_directory.h"
#include "core/text.h"
#include "packets/packet_rewrite.h"

using namespace talmir;
using namespace talmir::bundles;
using namespace talmir::bundles_test;

namespace {

struct ToolCase {
  const char* name;
  int archiver;        // index in the table
  const char* create;  // the tool's own command: bundle, then packets
};

void PrintTo(const ToolCase& c, std::ostream* out) { *out << c.name; }

struct BundleCycle : BundleFixture, ::testing::TestWithParam<ToolCase> {};

// Unpacks into the work directory and answers the packets' names.
std::vector<std::string> unpacked(const std::string& bundle, int archiver, WorkDirectory& work) {
  EXPECT_EQ(unpackBundle(bundle, archiver, work), 0);
  std::vector<std::string> names;
  for (const auto& file : listWorkDirectory(work).packets) names.push_back(core::toLower(file.name));
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST_P(BundleCycle, UnpacksDeletesAMessageRepacksAndUnpacksAgain) {
  const ToolCase& tool = GetParam();
  std::string staging = tmp / "staging/";
  std::filesystem::create_directories(staging);
  auto names = crashmailPackets(staging);
  const std::string bundle = bundleDir + "0000fffe.su0";
  inDirectory(staging, std::string(tool.create) + " " + shellQuote(bundle) + " " + names[0] + " " + names[1]);
  ASSERT_EQ(archiveTypeOf(bundle), tool.archiver);

  WorkDirectory work;
  ASSERT_EQ(openWorkDirectory("", work), WORK_OK);
  EXPECT_EQ(work.path, tmp / "TALMIR.$$$/");
  ASSERT_EQ(unpacked(bundle, tool.archiver, work),
            (std::vector<std::string>{"0000aaaa.pkt", "0000bbbb.pkt"}));
  std::string first = work.path + listWorkDirectory(work).packets[0].name;
  for (const auto& file : listWorkDirectory(work).packets)
    if (core::toLower(file.name) == "0000aaaa.pkt") first = work.path + file.name;
  {
    packets::OpenPacket packet;
    ASSERT_EQ(packets::openPacket(first, packet), 0);
    packets::PacketIndex index;
    ASSERT_EQ(packets::indexPacket(packets::sourceOf(packet), index), 0);
    ASSERT_EQ(packets::deleteMessages(packet, index, {false, true, false}), packets::REWRITE_DONE);
  }
  EXPECT_EQ(repackBundle(bundle, tool.archiver, work, 2), REPACK_DONE);
  EXPECT_FALSE(fileExists(bundleDir + repackName()));
  EXPECT_EQ(listNames(bundleDir), std::vector<std::string>{"0000fffe.su0"});

  ASSERT_TRUE(emptyWorkDirectory(work));
  ASSERT_EQ(unpacked(bundle, tool.archiver, work),
            (std::vector<std::string>{"0000aaaa.pkt", "0000bbbb.pkt"}));
  for (const auto& file : listWorkDirectory(work).packets) {
    auto subjects = subjectsOf(work.path + file.name);
    if (core::toLower(file.name) == "0000aaaa.pkt")
      EXPECT_EQ(subjects, (std::vector<std::string>{"First subject", "Third subject"}));
    else
      EXPECT_EQ(subjects, (std::vector<std::string>{"Fourth subject", "Fifth subject"}));
  }
  // On a screen of 25 rows the archiver lines go to the log file only.
  auto lines = readLines(tmp / "talmir.log");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(stripLogTime(lines[2]).rfind("- SPAWN cd '" + work.path + "' && ", 0), 0u) << lines[2];
  EXPECT_EQ(stripLogTime(lines[3]), "- Archiver ready");
}

INSTANTIATE_TEST_SUITE_P(Tools, BundleCycle,
                         ::testing::Values(ToolCase{"Zip", 0, "zip -j -q"}, ToolCase{"Arc", 1, "arc a"},
                                           ToolCase{"Lha", 2, "jlha a"}, ToolCase{"Arj", 3, "arj a -e -y"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BundleRepack : BundleFixture, ::testing::Test {
  std::string bundle = bundleDir + "0000fffe.mo1";
  std::string original;
  WorkDirectory work;

  void SetUp() override {
    std::string staging = tmp / "staging/";
    std::filesystem::create_directories(staging);
    writeFile(staging + "0000aaaa.pkt", packetBytes(numberedMessages(2)));
    inDirectory(staging, "zip -j -q " + shellQuote(bundle) + " 0000aaaa.pkt");
    original = readFile(bundle);
    ASSERT_EQ(openWorkDirectory("", work), WORK_OK);
    ASSERT_EQ(unpackBundle(bundle, 0, work), 0);
  }
  void expectOldBundleKept() {
    EXPECT_EQ(readFile(bundle), original);
    EXPECT_EQ(listNames(bundleDir), std::vector<std::string>{"0000fffe.mo1"});
  }
};

// The application says whether the overview panel has room for them.
TEST_F(BundleRepack, ArchiverLinesGoToTheOverviewOnlyWhenItHasRoom) {
  for (bool room : {false, true}) {
    bundleHooks.archiverLinesShown = [room] { return room; };
    std::filesystem::remove(tmp / "talmir.log");
    ASSERT_TRUE(emptyWorkDirectory(work));
    ASSERT_EQ(unpackBundle(bundle, 0, work), 0);
    auto lines = readLines(tmp / "talmir.log");
    ASSERT_EQ(lines.size(), 2u);
    const std::string kind = room ? "+ " : "- ";
    EXPECT_EQ(stripLogTime(lines[0]).rfind(kind + "SPAWN ", 0), 0u) << lines[0];
    EXPECT_EQ(stripLogTime(lines[1]), kind + "Unarchiver ready");
  }
}

TEST_F(BundleRepack, FailedArchiverLeavesTheOldBundle) {
  archivers[0].packCommand = "zip -j -q %s %s; false";
  EXPECT_EQ(repackBundle(bundle, 0, work, 1), REPACK_FAILED);
  expectOldBundleKept();
}

TEST_F(BundleRepack, ArchiverThatMakesNothingLeavesTheOldBundle) {
  archivers[0].packCommand = "true %s %s";
  EXPECT_EQ(repackBundle(bundle, 0, work, 1), REPACK_NOTHING_MADE);
  expectOldBundleKept();
  archivers[0].packCommand = "echo text > %s; true %s";  // something, but no zip
  EXPECT_EQ(repackBundle(bundle, 0, work, 1), REPACK_NOTHING_MADE);
  expectOldBundleKept();
}

TEST_F(BundleRepack, NoPacketLeftDeletesTheBundle) {
  EXPECT_EQ(repackBundle(bundle, 0, work, 0), REPACK_REMOVED);
  EXPECT_TRUE(listNames(bundleDir).empty());
}

TEST_F(BundleRepack, LeftoverNewBundleIsReplacedNotAddedTo) {
  writeFile(bundleDir + repackName(), original);  // holds 0000aaaa.pkt of an earlier run
  std::filesystem::remove(work.path + "0000aaaa.pkt");
  writeFile(work.path + "0000cccc.pkt", packetBytes(numberedMessages(1)));
  EXPECT_EQ(repackBundle(bundle, 0, work, 1), REPACK_DONE);
  ASSERT_TRUE(emptyWorkDirectory(work));
  ASSERT_EQ(unpackBundle(bundle, 0, work), 0);
  ASSERT_EQ(listWorkDirectory(work).packets.size(), 1u);
  EXPECT_EQ(listWorkDirectory(work).packets[0].name, "0000cccc.pkt");
}

TEST_F(BundleRepack, ManyPacketsAreAllPacked) {
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%08X.PKT", i);  // upper case, as DOS tools write
    writeFile(work.path + name, packetBytes(numberedMessages(1)));
  }
  EXPECT_EQ(repackBundle(bundle, 0, work, 301), REPACK_DONE);
  ASSERT_TRUE(emptyWorkDirectory(work));
  ASSERT_EQ(unpackBundle(bundle, 0, work), 0);
  EXPECT_EQ(listWorkDirectory(work).packets.size(), 301u);
}

// What happened to the bundle in the outbound while its packets were worked
// on; the new bundle must then neither overwrite nor re-create it.
struct MeanwhileCase {
  const char* name;
  const char* shell;  // run in the bundle's directory
  size_t remaining;
};

void PrintTo(const MeanwhileCase& c, std::ostream* out) { *out << c.name; }

struct BundleChangedMeanwhile : BundleRepack, ::testing::WithParamInterface<MeanwhileCase> {};

TEST_P(BundleChangedMeanwhile, IsLeftAsItIs) {
  const MeanwhileCase& c = GetParam();
  writeFile(bundleDir + "0000bbbb.pkt", packetBytes(numberedMessages(1)));
  inDirectory(bundleDir, c.shell);
  std::filesystem::remove(bundleDir + "0000bbbb.pkt");
  const bool existed = fileExists(bundle);
  const std::string meanwhile = existed ? readFile(bundle) : "";
  EXPECT_EQ(repackBundle(bundle, 0, work, c.remaining), REPACK_CHANGED);
  EXPECT_EQ(fileExists(bundle), existed);
  if (existed) {
    EXPECT_EQ(readFile(bundle), meanwhile);
  }
  EXPECT_EQ(listNames(bundleDir), existed ? std::vector<std::string>{"0000fffe.mo1"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BundleChangedMeanwhile,
    ::testing::Values(MeanwhileCase{"PacketAddedByATosser", "zip -j -q 0000fffe.mo1 0000bbbb.pkt", 1},
                      MeanwhileCase{"PacketAddedThenAllDeleted", "zip -j -q 0000fffe.mo1 0000bbbb.pkt", 0},
                      MeanwhileCase{"SentAndRemoved", "rm 0000fffe.mo1", 1},
                      MeanwhileCase{"ReplacedBySameSizedCopy", "cp -p 0000fffe.mo1 x && mv x 0000fffe.mo1", 1}),
    [](const auto& info) { return std::string(info.param.name); });
