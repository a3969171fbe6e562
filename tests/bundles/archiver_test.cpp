// Recognising archives by their signatures, command lines that survive any
// path, the work directory, and a rar bundle opened with unar.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "bundle_fixture.h"
#include "bundles/archiver_lines.h"
#include "bundles/bundle_archive.h"
#include "bundles/work_directory.h"

using namespace talmir;
using namespace talmir::bundles;
using namespace talmir::bundles_test;

namespace {

struct SignatureCase {
  const char* name;
  std::string bytes;
  int archiver;
};

void PrintTo(const SignatureCase& c, std::ostream* out) { *out << c.name; }

class ArchiveType : public ::testing::TestWithParam<SignatureCase> {};

}  // namespace

TEST_P(ArchiveType, IsTheFirstSignatureFound) {
  TempDir tmp;
  writeFile(tmp / "bundle.su0", GetParam().bytes);
  EXPECT_EQ(archiveTypeOf(tmp / "bundle.su0"), GetParam().archiver);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveType,
                         ::testing::Values(SignatureCase{"Zip", std::string("PK\x03\x04rest", 8), 0},
                                           SignatureCase{"Arc", std::string("\x1a\x08name", 6), 1},
                                           SignatureCase{"LhaAtOffsetTwo", "xx-lh5-", 2},
                                           SignatureCase{"Arj", std::string("\x60\xea\x29\x00", 4), 3},
                                           SignatureCase{"Rar", "Rar!\x1a\x07", 4},
                                           SignatureCase{"NoSignature", "plain text", -1},
                                           SignatureCase{"ZipCutShort", "PK", -1},
                                           SignatureCase{"Empty", "", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArchiveTypeOf, MissingFileOrDirectoryIsNoArchive) {
  TempDir tmp;
  EXPECT_EQ(archiveTypeOf(tmp / "missing.su0"), -1);
  EXPECT_EQ(archiveTypeOf(tmp.path), -1);
}

TEST(ArchiverLines, FillCommandTakesValuesInOrderAndAppendsLeftovers) {
  EXPECT_EQ(fillCommand("zip -j %s %s", {"a", "b"}), "zip -j a b");
  EXPECT_EQ(fillCommand("arc2.exe -a %s", {"a", "b"}), "arc2.exe -a a b");
  EXPECT_EQ(fillCommand("lha x %s -w", {"a"}), "lha x a -w");
}

struct ArchiverLineTest : BundleFixture, ::testing::Test {};

// Paths with blanks, quotes, "$$" and ";" reach the archiver as they are,
// and the work directory's "$$$" is never expanded.
TEST_F(ArchiverLineTest, EveryPathReachesTheArchiverUnchanged) {
  const std::string odd = bundleDir + "it's $$ a; `bundle` $(x).su0";
  writeFile(odd, "PK\x03\x04 content");
  archivers[0].unpackCommand = "cp %s copied.pkt";
  WorkDirectory work;
  ASSERT_EQ(openWorkDirectory("", work), WORK_OK);
  EXPECT_EQ(unpackBundle(odd, 0, work), 0);
  EXPECT_EQ(readFile(tmp / "TALMIR.$$$/copied.pkt"), "PK\x03\x04 content");
  EXPECT_EQ(listNames(tmp.path), (std::vector<std::string>{"TALMIR.$$$", "out", "talmir.log"}));
}

TEST_F(ArchiverLineTest, WorkDirectoryIsEmptiedHeldAndNeverALink) {
  WorkDirectory first;
  ASSERT_EQ(openWorkDirectory("", first), WORK_OK);
  writeFile(first.path + "stale.pkt", "left by a crash");
  std::filesystem::create_directories(first.path + "sub/dir");
  writeFile(tmp / "outside", "kept");
  ASSERT_EQ(symlink((tmp / "outside").c_str(), (first.path + "link.pkt").c_str()), 0);
  WorkListing listing = listWorkDirectory(first);
  EXPECT_EQ(listing.packets.size(), 1u);  // the link is no packet
  EXPECT_EQ(listing.others, 2u);

  WorkDirectory second;
  EXPECT_EQ(openWorkDirectory("", second), WORK_IN_USE);
  platform::closeFile(first.guard);
  ASSERT_EQ(openWorkDirectory("", second), WORK_OK);
  EXPECT_TRUE(listNames(second.path).empty());
  EXPECT_EQ(readFile(tmp / "outside"), "kept");

  TempDir other;
  std::filesystem::create_directories(tmp / "linked");
  std::filesystem::create_directory_symlink(other.path, tmp / "linked/TALMIR.$$$");
  WorkDirectory linked;
  EXPECT_EQ(openWorkDirectory(tmp / "linked/", linked), WORK_UNUSABLE);
}

namespace {

uint32_t crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

std::string le(uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

std::string rarBlock(uint8_t type, uint16_t flags, const std::string& body) {
  std::string rest = le(type, 1) + le(flags, 2) + le(static_cast<uint32_t>(7 + body.size()), 2) + body;
  return le(crc32(rest) & 0xFFFF, 2) + rest;
}

// A RAR archive of stored files, as the old DOS rar wrote them; nothing in
// Debian's free archive makes one.
std::string storedRar(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out = std::string("Rar!\x1a\x07\x00", 7) + rarBlock(0x73, 0, le(0, 2) + le(0, 4));
  for (const auto& [name, data] : files) {
    std::string body = le(data.size(), 4) + le(data.size(), 4) + le(0, 1) + le(crc32(data), 4) +
                       le(0x5A8F0000, 4) + le(20, 1) + le(0x30, 1) + le(name.size(), 2) + le(0x20, 4) + name;
    out += rarBlock(0x74, 0x8000, body) + data;
  }
  return out + rarBlock(0x7B, 0x4000, "");
}

}  // namespace

// Only unpacking: making a rar bundle needs the non-free rar, so repacking
// fails where it is missing and the old bundle stays.
TEST_F(ArchiverLineTest, RarBundleUnpacksWithUnar) {
  const std::string bundle = bundleDir + "0000fffe.fr0";
  const std::string original =
      storedRar({{"0000aaaa.pkt", packetBytes(numberedMessages(3))}, {"0000bbbb.pkt", packetBytes({})}});
  writeFile(bundle, original);
  ASSERT_EQ(archiveTypeOf(bundle), 4);
  WorkDirectory work;
  ASSERT_EQ(openWorkDirectory("", work), WORK_OK);
  ASSERT_EQ(unpackBundle(bundle, 4, work), 0);
  EXPECT_EQ(listNames(work.path), (std::vector<std::string>{"0000aaaa.pkt", "0000bbbb.pkt"}));
  EXPECT_EQ(readFile(work.path + "0000aaaa.pkt"), packetBytes(numberedMessages(3)));
  const bool rarInstalled = !runShell("command -v rar").empty();
  EXPECT_EQ(repackBundle(bundle, 4, work, 2), rarInstalled ? REPACK_DONE : REPACK_FAILED);
  if (!rarInstalled) {
    EXPECT_EQ(readFile(bundle), original);
  }
  EXPECT_EQ(listNames(bundleDir), std::vector<std::string>{"0000fffe.fr0"});
}
