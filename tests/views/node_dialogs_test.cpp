#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/settings.h"
#include "core/app_state.h"
#include "core/text.h"
#include "ftn/address.h"
#include "nodelist_screens/node_lookup.h"
#include "support/outbound_setup.h"
#include "support/test_support.h"
#include "ui/headless_ui.h"
#include "ui/pick_address.h"
#include "views/node_files_dialog.h"
#include "views/readdress_dialog.h"

using namespace talmir;
using namespace talmir::testing;
using namespace talmir::testing::keys;
using ftn::FtnAddress;
namespace headless = platform::headless;

namespace {

const std::string NOT_FOUND_QUESTION = "Node not found in list, use anyway ?";

// A real outbound in a temporary directory; own address 2:450/100, so
// 2:450/16 lives in "out/" under the base name 01c20010.
struct NodeDialogTest : HeadlessUi {
  TempDir tmp;
  std::string out;

  void SetUp() override {
    HeadlessUi::SetUp();
    out = useTemporaryOutbound(tmp.path);
    // A nodelist is configured, but its index knows none of these nodes: the
    // "not found" question is asked.
    config::settings.nodelistDir = tmp.path;
    config::settings.nodelistEnabled = true;
  }
  void TearDown() override {
    forgetTemporaryOutbound();
    HeadlessUi::TearDown();
  }

  // Names in the outbound, lower-cased.
  std::vector<std::string> outboundNames() const {
    std::vector<std::string> names;
    for (const std::string& name : listNames(out))
      if (name != ".talmir") names.push_back(core::toLower(name));
    return names;
  }
  bool has(const std::string& lowerName) const {
    auto names = outboundNames();
    return std::find(names.begin(), names.end(), lowerName) != names.end();
  }
  std::string readLower(const std::string& lowerName) const {
    for (const std::string& name : listNames(out))
      if (core::toLower(name) == lowerName) return readFile(out + name);
    return "<missing>";
  }
};

bool screenShows(const std::string& text) {
  for (const std::string& line : headless::screenLines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Types an address and Enter, then answers the "not found" question.
void giveAddress(const std::string& text, platform::Key answer = Enter) {
  typeText(text);
  press({Enter});
  EXPECT_TRUE(screenShows(NOT_FOUND_QUESTION));
  EXPECT_TRUE(screenShows("Nodelist - Lookup"));
  press({answer});
}

}  // namespace

// ---- readdress dialog -------------------------------------------------------

TEST_F(NodeDialogTest, ReaddressEscapeAnswersZeroAndRestoresTheScreen) {
  platform::writeCharStrAtt(12, 30, "under the dialog", 0x02);
  auto before = headless::screenLines();
  before.pop_back();  // the status line is the main loop's to put back
  FtnAddress target;
  auto running = startUi([&] { return views::askReaddress(target); });
  EXPECT_EQ(bytesAt(9, 22, 14), "READDRESS MAIL");
  EXPECT_EQ(bytesAt(11, 22, 18), "Enter new address:");
  EXPECT_EQ(attrAt(11, 22), 0x30);
  EXPECT_EQ(charAt(9, 20), 0xDA);
  EXPECT_EQ(charAt(16, 60), 0xD9);
  EXPECT_EQ(headless::screenText(24, 0, 64),
            "Enter Address, or press F10 to select from list or ESC to cancel");
  EXPECT_EQ(finish(running, {Esc}), 0);
  auto after = headless::screenLines();
  after.pop_back();
  EXPECT_EQ(after, before);
  EXPECT_EQ(target, FtnAddress{});
}

TEST_F(NodeDialogTest, ReaddressEmptyEntryCancels) {
  FtnAddress target;
  auto running = startUi([&] { return views::askReaddress(target); });
  typeText("   ");
  EXPECT_EQ(finish(running, {Enter}), 0);
  EXPECT_EQ(target, FtnAddress{});
}

TEST_F(NodeDialogTest, ReaddressUnknownNodeUsedAnywayIsParsedWithDefaults) {
  FtnAddress target;
  auto running = startUi([&] { return views::askReaddress(target); });
  giveAddress("1:2/3", Esc);  // Cancel: asked again
  EXPECT_FALSE(screenShows(NOT_FOUND_QUESTION));
  giveAddress("2:0/5");  // not valid (net 0): asked again
  typeText("17.4");
  press({Enter});
  EXPECT_TRUE(screenShows(NOT_FOUND_QUESTION));
  EXPECT_EQ(finish(running, {Enter}), 1);
  EXPECT_EQ(target, (FtnAddress{2, 450, 17, 4, ftn::FORM_4D}));
  EXPECT_FALSE(ui::isOpen(ui::screen.infoWindow));
}

TEST_F(NodeDialogTest, ReaddressF10PicksAFastSelectAddress) {
  ui::fastSelectRows = {"1:234/5              ", "2:450/77             "};
  FtnAddress target;
  auto running = startUi([&] { return views::askReaddress(target); });
  press({F10});
  EXPECT_TRUE(screenShows("Addresses:"));
  press({Down, Enter});
  EXPECT_EQ(bytesAt(11, 40, 9), "2:450/77 ");
  press({Enter});
  EXPECT_TRUE(screenShows(NOT_FOUND_QUESTION));
  EXPECT_EQ(finish(running, {Enter}), 1);
  EXPECT_EQ(target, (FtnAddress{2, 450, 77, 0, ftn::FORM_3D}));
}

// ---- send, hold and request dialogs ----------------------------------------

TEST_F(NodeDialogTest, SendToBusyNodeWarnsAndAsksAgain) {
  writeFile(out + "01c20010.bsy", "the mailer\n");
  auto running = startUi([] { return views::nodeFilesDialog(views::FILES_SEND); });
  EXPECT_EQ(bytesAt(5, 7, 18), "Send files to node");
  EXPECT_EQ(bytesAt(7, 7, 11), "Dest. Node:");
  EXPECT_EQ(bytesAt(7, 55, 8), "Flavour:");
  EXPECT_EQ(bytesAt(18, 7, 5), "FILE:");
  giveAddress("2:450/16");
  EXPECT_TRUE(screenShows("Node is busy."));
  EXPECT_TRUE(screenShows("WARNING"));
  press({Enter});
  EXPECT_FALSE(screenShows("Node is busy."));
  EXPECT_EQ(headless::screenText(24, 0, 13), "Enter Address");
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_EQ(readFile(out + "01c20010.bsy"), "the mailer\n");
  EXPECT_EQ(outboundNames(), std::vector<std::string>{"01c20010.bsy"});
}

TEST_F(NodeDialogTest, RequestWritesTheRequestListAndRunsThePoll) {
  auto running = startUi([] { return views::nodeFilesDialog(views::FILES_REQUEST); });
  EXPECT_EQ(bytesAt(5, 7, 23), "Request files from node");
  giveAddress("450/16 ");
  EXPECT_TRUE(has("01c20010.bsy"));
  EXPECT_EQ(bytesAt(7, 23, 10), "2:450/16  ");
  press({charKey('c')});  // Crash from the flavour menu
  EXPECT_EQ(bytesAt(7, 64, 1), "C");
  EXPECT_EQ(headless::screenText(24, 0, 26), "Enter filename [!password]");
  typeText("NODELIST.ZIP !secret");
  press({Enter});
  typeText("FILES");
  press({Enter});
  EXPECT_EQ(finish(running, {Enter}), 1);
  EXPECT_EQ(readLower("01c20010.req"), "NODELIST.ZIP !secret\r\nFILES\r\n");
  EXPECT_EQ(readLower("01c20010.clo"), "");
  EXPECT_FALSE(has("01c20010.bsy"));
  EXPECT_TRUE(core::appState.outboundChanged[core::ORIGIN_INTERACTIVE]);
}

TEST_F(NodeDialogTest, EscapeInTheFileLinesWritesNothingAndRemovesTheBusyFlag) {
  auto running = startUi([] { return views::nodeFilesDialog(views::FILES_REQUEST); });
  giveAddress("2:450/16");
  press({charKey('h')});
  typeText("NODELIST.ZIP");
  press({Enter});
  EXPECT_TRUE(has("01c20010.bsy"));
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_TRUE(outboundNames().empty());
  EXPECT_FALSE(core::appState.outboundChanged[core::ORIGIN_INTERACTIVE]);
}

TEST_F(NodeDialogTest, EscapeInTheFlavourMenuRemovesTheBusyFlag) {
  auto running = startUi([] { return views::nodeFilesDialog(views::FILES_SEND); });
  giveAddress("2:450/16");
  EXPECT_TRUE(has("01c20010.bsy"));
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_TRUE(outboundNames().empty());
}

// The mailer runs from its own directory: a relative name is written as the
// absolute path it names here, and a missing file is shown and attaches
// nothing until it is mended (the lines typed so far are offered again).
TEST_F(NodeDialogTest, SendWritesAbsoluteNamesAndAttachesNothingWhileAFileIsMissing) {
  std::filesystem::create_directories(tmp.path + "files");
  writeFile(tmp.path + "files/report.txt", "data");
  writeFile(tmp.path + "rel.bin", "data");
  const auto startDir = std::filesystem::current_path();
  std::filesystem::current_path(tmp.path);
  auto running = startUi([] { return views::nodeFilesDialog(views::FILES_SEND); });
  giveAddress("2:450/16");
  press({charKey('d')});
  typeText("^files/report.txt");
  press({Enter});
  typeText("./rel.bin");
  press({Enter});
  typeText("missing.zip");
  press({Enter, Enter});
  EXPECT_TRUE(screenShows("No such file: missing.zip"));
  EXPECT_FALSE(has("01c20010.dlo"));
  press({Enter});  // the notice
  writeFile(tmp.path + "missing.zip", "data");
  press({Enter, Enter, Enter});  // the three lines again, as they were
  EXPECT_EQ(finish(running, {Enter}), 1);
  std::filesystem::current_path(startDir);
  EXPECT_EQ(readLower("01c20010.dlo"),
            "^" + tmp.path + "files/report.txt\r\n" + tmp.path + "rel.bin\r\n" + tmp.path + "missing.zip\r\n");
  EXPECT_EQ(outboundNames(), std::vector<std::string>{"01c20010.dlo"});
}

// Names on disk are UTF-8: typed as characters, shown in their columns and
// written to the flow file byte for byte.
TEST_F(NodeDialogTest, SendTakesAUtf8NameTypedAsCharacters) {
  // Cyrillic, wide CJK (two columns each), an "e" with a combining acute.
  const std::string name = "\u041E\u0442\u0447\u0451\u0442 \u65E5\u672C cafe\u0301.txt";
  const int nameColumns = 5 + 1 + 4 + 1 + 4 + 4;
  writeFile(tmp.path + name, "data");
  auto running = startUi([] { return views::nodeFilesDialog(views::FILES_SEND); });
  giveAddress("2:450/16");
  press({charKey('d')});
  typeUtf8(tmp.path + name + "x");
  press({Backspace});
  const platform::ScreenPos cursor = platform::cursorPos();
  const size_t fieldStart = headless::screenLineBytes(cursor.row).find(tmp.path);
  ASSERT_NE(fieldStart, std::string::npos) << headless::screenLine(cursor.row);
  const int nameStart = static_cast<int>(fieldStart + tmp.path.size());
  EXPECT_EQ(headless::screenText(cursor.row, nameStart, nameColumns + 1), name + " ");
  EXPECT_EQ(headless::cellAt(cursor.row, nameStart + 7).ch, platform::WIDE_RIGHT);
  EXPECT_EQ(cursor.col, nameStart + nameColumns);
  press({Enter});
  EXPECT_EQ(finish(running, {Enter}), 1);
  EXPECT_EQ(readLower("01c20010.dlo"), tmp.path + name + "\r\n");
}

TEST_F(NodeDialogTest, EscapeAfterAMissingFileAttachesNothing) {
  writeFile(tmp.path + "present.zip", "data");
  auto running = startUi([] { return views::nodeFilesDialog(views::FILES_HOLD); });
  giveAddress("2:450/16");
  typeText(tmp.path + "present.zip");
  press({Enter});
  typeText(tmp.path + "gone.zip");
  press({Enter, Enter});
  EXPECT_TRUE(screenShows("No such file: " + tmp.path + "gone.zip"));
  press({Enter});
  EXPECT_EQ(finish(running, {Esc}), 0);
  EXPECT_TRUE(outboundNames().empty());
}

TEST_F(NodeDialogTest, HoldAsksNoFlavourAndTakesTenLinesAtMost) {
  auto present = [this](int i) { return tmp.path + "f" + std::to_string(i) + ".txt"; };
  for (int i = 0; i < 11; ++i) writeFile(present(i), "x");
  auto running = startUi([] { return views::nodeFilesDialog(views::FILES_HOLD); });
  EXPECT_EQ(bytesAt(5, 7, 19), "Hold files for node");
  EXPECT_FALSE(screenShows("Flavour:"));
  giveAddress("2:450/16.2");
  EXPECT_TRUE(has("01c20010.bsy"));  // a point's dialog marks its boss node
  EXPECT_EQ(bytesAt(7, 64, 1), "H");
  for (int i = 0; i < 9; ++i) {
    typeText(present(i));
    press({Enter});
  }
  typeText(present(9));
  EXPECT_EQ(finish(running, {Enter}), 1);
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += present(i) + "\r\n";
  EXPECT_EQ(readFile(out + "01c20010.pnt/00000002.hlo"), expected);
  EXPECT_FALSE(has("01c20010.bsy"));
}

// ---- nodelist record ------------------------------------------------------

TEST_F(NodeDialogTest, NodelistLookupFindsNothingWithoutAnIndex) {
  nodelist::NodeInfo info;
  info.systemName = "kept";
  config::settings.nodelistDir = tmp.path;
  config::settings.nodelistEnabled = true;
  EXPECT_EQ(nodelist::lookupNode("2:450/16", info), nodelist::LOOKUP_NOT_FOUND);
  EXPECT_EQ(info.systemName, "kept");
}

TEST_F(NodeDialogTest, NodeRecordLayout) {
  nodelist::NodeInfo info;
  info.addressText = "2:450/16 (Hub)";
  info.systemName = "Test BBS";
  info.location = "Berlin";
  info.sysop = "Joe Smith";
  info.phone = "49-30-1234";
  info.nodeFlags = "33600,CM,XA";
  nodelist::showNodeRecord(2, 3, info, 0x1E, 0x1F);
  EXPECT_EQ(bytesAt(3, 2, 30), "Address:  2:450/16 (Hub)      ");
  EXPECT_EQ(bytesAt(3, 35, 14), "Name: Test BBS");
  EXPECT_EQ(bytesAt(4, 2, 16), "Location: Berlin");
  EXPECT_EQ(bytesAt(5, 2, 20), "Tel:      49-30-1234");
  EXPECT_EQ(bytesAt(5, 35, 15), "Sysop:Joe Smith");
  EXPECT_EQ(bytesAt(7, 2, 21), "Flags:    33600,CM,XA");
  EXPECT_EQ(attrAt(3, 2), 0x1E);
  EXPECT_EQ(attrAt(3, 12), 0x1F);
  EXPECT_EQ(attrAt(5, 35), 0x1E);
  EXPECT_EQ(attrAt(5, 41), 0x1F);
}
