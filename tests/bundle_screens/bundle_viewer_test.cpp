// The bundle viewer on the headless screen, with real archivers: packets
// listed, opened, changed, deleted, and the bundle repacked or left alone.
#include "bundle_screens/bundle_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "bundles/bundle_archive.h"
#include "bundles/bundle_fixture.h"
#include "bundles/work_directory.h"
#include "packet_screens/packet_viewer.h"
#include "ui/headless_ui.h"

using namespace talmir;
using namespace talmir::bundles;
using namespace talmir::bundles_test;
using namespace talmir::testing::keys;
namespace headless = platform::headless;

namespace {

struct BundleViewerTest : BundleFixture, HeadlessUi {
  std::string bundle = bundleDir + "0000fffe.we1";

  void zipBundle(const std::vector<std::pair<std::string, std::string>>& packets) {
    std::string staging = tmp / "staging/";
    std::string names;
    for (const auto& [name, bytes] : packets) {
      writeFile(staging + name, bytes);
      names += " " + name;
    }
    inDirectory(staging, "zip -j -q " + shellQuote(bundle) + names);
  }

  // The packets of the bundle on disk, unpacked once more.
  std::vector<std::vector<std::string>> bundleSubjects() {
    WorkDirectory work;
    std::filesystem::create_directories(tmp / "check");
    EXPECT_EQ(openWorkDirectory(tmp / "check/", work), WORK_OK);
    EXPECT_EQ(unpackBundle(bundle, 0, work), 0);
    std::vector<std::string> names = listNames(work.path);
    std::vector<std::vector<std::string>> subjects;
    for (const auto& name : names) subjects.push_back(subjectsOf(work.path + name));
    return subjects;
  }

  auto start() {
    return startUi([this] {
      viewBundle(bundle);
      return 0;
    });
  }
};

}  // namespace

TEST_F(BundleViewerTest, CrashmailZipBundleHasAMessageDeletedAndIsRepacked) {
  std::string mail = tmp / "crashmail/";
  writeCrashmailPrefs(mail, true);
  crashmailExport(mail, {"First subject", "Second subject", "Third subject"});
  std::string made;
  for (const auto& name : listNames(mail + "pkt"))
    if (name.size() == 12 && name.substr(8, 3) == ".su") made = name;  // crashmail's <unix time hex>.su0
  ASSERT_FALSE(made.empty()) << readFile(mail + "crashmail.log");
  std::filesystem::rename(mail + "pkt/" + made, bundle);

  auto running = start();
  EXPECT_TRUE(shownOnScreen(" FileName "));
  EXPECT_TRUE(shownOnScreen(".pkt "));
  EXPECT_EQ(headless::screenText(24, 0, 37), BUNDLE_LIST_STATUS_TEXT);
  press({Enter});
  EXPECT_TRUE(shownOnScreen("Packet contains 3 messages"));
  press({Down, Space, Esc});
  EXPECT_TRUE(shownOnScreen(packets::DELETE_QUESTION));
  press({Enter});
  EXPECT_FALSE(shownOnScreen("PACKET VIEWER"));
  press({Esc});
  EXPECT_TRUE(shownOnScreen(REARCHIVE_QUESTION));
  finish(running, {Enter});
  EXPECT_EQ(bundleSubjects(), (std::vector<std::vector<std::string>>{{"First subject", "Third subject"}}));
  EXPECT_TRUE(listNames(tmp / "TALMIR.$$$").empty());
  EXPECT_EQ(listNames(bundleDir), std::vector<std::string>{"0000fffe.we1"});
}

TEST_F(BundleViewerTest, PacketsViewedWithoutChangesAreNeitherRepackedNorAsked) {
  zipBundle({{"0000aaaa.pkt", packetBytes(numberedMessages(2))}});
  std::string before = readFile(bundle);
  auto running = start();
  press({Enter});
  EXPECT_TRUE(shownOnScreen("Packet contains 2 messages"));
  press({Esc});
  finish(running, {Esc});
  EXPECT_EQ(readFile(bundle), before);
  EXPECT_TRUE(listNames(tmp / "TALMIR.$$$").empty());
}

TEST_F(BundleViewerTest, MarkedPacketIsDeletedAndTheRestRepacked) {
  zipBundle({{"0000aaaa.pkt", packetBytes(numberedMessages(1))},
             {"0000bbbb.pkt", packetBytes(numberedMessages(2))}});
  auto running = start();
  press({Down, Space, Esc});
  EXPECT_TRUE(shownOnScreen("You have marked some packets for deletion."));
  press({Enter});
  EXPECT_TRUE(shownOnScreen(REARCHIVE_QUESTION));
  finish(running, {Enter});
  EXPECT_EQ(bundleSubjects(), (std::vector<std::vector<std::string>>{{"Subject 0"}}));
}

TEST_F(BundleViewerTest, DeletingEveryMessageOfTheOnlyPacketRemovesTheBundle) {
  zipBundle({{"0000aaaa.pkt", packetBytes(numberedMessages(1))}});
  auto running = start();
  press({Enter, Space, Esc, Enter});  // the packet is gone, and with it the list
  EXPECT_TRUE(shownOnScreen(REARCHIVE_QUESTION));
  press({Enter});
  EXPECT_TRUE(shownOnScreen("No more packets found, archive will be deleted"));
  finish(running, {Enter});
  EXPECT_TRUE(listNames(bundleDir).empty());
}

TEST_F(BundleViewerTest, NoToTheRearchiveQuestionLeavesTheBundle) {
  zipBundle({{"0000aaaa.pkt", packetBytes(numberedMessages(2))}});
  std::string before = readFile(bundle);
  auto running = start();
  press({Enter, Space, Esc, Enter, Esc});
  EXPECT_TRUE(shownOnScreen(REARCHIVE_QUESTION));
  finish(running, {Esc});
  EXPECT_EQ(readFile(bundle), before);
}

// What a repacked bundle lost is logged with its node; what was not repacked
// was not lost and is not logged.
TEST_F(BundleViewerTest, DeletionsThatReachTheBundleAreLoggedWithTheNode) {
  struct Case {
    const char* what;
    std::vector<platform::Key> keys;
    std::string logged;  // "" for no line
  };
  const Case cases[] = {
      {"a marked packet", {Down, Space, Esc, Enter, Enter}, "Deleted 2:450/16 packets from 0000fffe.we1: 0000bbbb.pkt"},
      {"a message",
       {Down, Enter, Space, Esc, Enter, Esc, Enter},
       "Deleted 2:450/16 messages from 0000fffe.we1: 1 of 2 in 0000bbbb.pkt"},
      {"every packet", {Space, Down, Space, Esc, Enter, Enter, Enter}, "Deleted 2:450/16 bundle: 0000fffe.we1 (no packet left)"},
      {"nothing: not repacked", {Down, Space, Esc, Enter, Esc}, ""},
  };
  const ftn::FtnAddress node = ftn::parseAddress("2:450/16", false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::removeFile(tmp / "talmir.log");
    platform::removeFile(bundle);
    zipBundle({{"0000aaaa.pkt", packetBytes(numberedMessages(1))},
               {"0000bbbb.pkt", packetBytes(numberedMessages(2))}});
    auto running = startUi([&] {
      viewBundle(bundle, &node);
      return 0;
    });
    for (size_t i = 0; i + 1 < c.keys.size(); ++i) press({c.keys[i]});
    finish(running, {c.keys.back()});
    std::string log = fileExists(tmp / "talmir.log") ? readFile(tmp / "talmir.log") : "";
    if (c.logged.empty())
      EXPECT_EQ(log.find("Deleted"), std::string::npos) << log;
    else
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

TEST_F(BundleViewerTest, FileOfNoKnownKindIsRefused) {
  writeFile(bundle, "no archive at all");
  auto running = start();
  EXPECT_TRUE(shownOnScreen("Could not get the archive type"));
  finish(running, {Enter});
  EXPECT_EQ(readFile(bundle), "no archive at all");
}
