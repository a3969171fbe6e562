// The nodelist where the program asks for a node, on the headless screen
// with scripted keys: the main menu's lookup, the poll dialog given a
// sysop's name, and the choice among the user list's matches.
#include <gtest/gtest.h>

#include "app/menus.h"
#include "config/settings.h"
#include "support/nodelist_setup.h"
#include "support/outbound_setup.h"
#include "support/test_support.h"
#include "support/tmux_session.h"
#include "ui/colours.h"
#include "ui/headless_ui.h"
#include "ui/window.h"

using namespace talmir;
using namespace talmir::testing::keys;
namespace tt = talmir::testing;
namespace headless = platform::headless;

namespace {

const std::string NODELIST =
    "Zone,2,Europe,Brussels,Zed_Zoner,32-2-1,33600,CM\r\n"
    "Host,2448,Berlin_Net,Berlin,Hans_Host,49-30-100,33600,CM\r\n"
    "Hub,100,Berlin_Hub,Berlin,Hubert_Schmidt,49-30-200,33600,CM,XA\r\n"
    ",101,Plain_Node,Spandau,Anna_Smith,49-30-201,300,INA:plain.example\r\n"
    "Pvt,102,Private_Box,Mitte,anna_schulz,-Unpublished-,300\r\n";

struct NodelistUiTest : tt::HeadlessUi {
  tt::TempDir tmp;
  std::string out;
  void SetUp() override {
    tt::HeadlessUi::SetUp();
    out = tt::useTemporaryOutbound(tmp.path);
    tt::useNodelistDir(tmp.path);
    ASSERT_EQ(tt::compileNodelist(tmp.path, NODELIST).exitCode, 0);
  }
  void TearDown() override {
    tt::forgetTemporaryOutbound();
    tt::HeadlessUi::TearDown();
  }
  static bool screenHas(const std::string& text) {
    for (const auto& line : headless::screenLines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  static std::string row(int r) { return headless::screenLine(r); }
};

}  // namespace

TEST_F(NodelistUiTest, MainMenuLookupShowsEachNodeUntilEscape) {
  const ui::Window& info = ui::screen.infoWindow;
  auto running = tt::startUi([] { app::mainMenu(); });
  tt::press({charKey('l')});
  EXPECT_TRUE(screenHas("Node:"));
  EXPECT_TRUE(ui::isOpen(info));
  tt::typeText("2448/100");  // zone from the own address
  tt::press({Enter});
  EXPECT_EQ(tt::bytesAt(info.top + 2, info.left + 2, 49),
            "Address:  2:2448/100 (Hub)       Name: Berlin Hub");
  EXPECT_NE(row(info.top + 4).find("Sysop:Hubert Schmidt"), std::string::npos);
  EXPECT_NE(row(info.top + 6).find("Flags:    33600,CM,XA"), std::string::npos);
  EXPECT_EQ(tt::attrAt(info.top + 2, info.left + 2), ui::mainColour(14));
  EXPECT_EQ(tt::attrAt(info.top + 2, info.left + 12), ui::mainColour(15));

  tt::typeText("2:2448/7");  // not in the list: nothing of the hub stays
  tt::press({Enter});
  EXPECT_FALSE(screenHas("Berlin Hub"));
  EXPECT_TRUE(screenHas("Node not found in list"));

  tt::typeText("annA S");  // a name: the user list's two matches
  tt::press({Enter});
  EXPECT_TRUE(screenHas("ADDRESS"));
  tt::press({Down, Enter});
  EXPECT_NE(row(info.top + 2).find("2:2448/102 (Pvt)"), std::string::npos) << row(info.top + 2);
  tt::finish(running, {Esc});
  EXPECT_FALSE(ui::isOpen(info));
  EXPECT_FALSE(screenHas("Nodelist Lookup"));
}

TEST_F(NodelistUiTest, PollDialogTakesASysopsName) {
  auto running = tt::startUi([] { app::pollDialog(); });
  tt::typeText("hubert");
  tt::press({Enter});
  // One match: the list and the record above it.
  EXPECT_NE(row(7).find("ADDRESS"), std::string::npos) << row(7);
  EXPECT_NE(row(8).find("2:2448/100 (Hub)    Berlin Hub            Hubert Schmidt        Berlin"),
            std::string::npos)
      << row(8);
  EXPECT_NE(row(1).find("2:2448/100 (Hub)"), std::string::npos) << row(1);
  EXPECT_EQ(tt::attrAt(1, 5), 0x47);
  tt::press({Enter});
  // Chosen: the record shown while the dialog goes on to the flavour.
  EXPECT_TRUE(screenHas("Select flavour"));
  EXPECT_NE(row(ui::screen.infoWindow.top + 4).find("Hubert Schmidt"), std::string::npos);
  tt::finish(running, {charKey('c')});
  EXPECT_TRUE(tt::fileExists(out + "09900064.clo"));
  EXPECT_FALSE(ui::isOpen(ui::screen.infoWindow));
}

// A surname finds its sysop; a zone before the name keeps to that zone.
TEST_F(NodelistUiTest, SurnameFindsItsSysopAndAZoneLimitsTheMatches) {
  auto running = tt::startUi([] { app::pollDialog(); });
  tt::typeText("smith");
  tt::press({Enter});
  EXPECT_NE(row(8).find("2:2448/101"), std::string::npos) << row(8);
  EXPECT_FALSE(screenHas("Node not found in list"));
  tt::press({Esc, Enter});  // no choice, and no address to use anyway: asked again
  EXPECT_TRUE(screenHas("Poll Node:"));
  tt::typeText("1:anna");  // the nodelist's Annas are in zone 2
  tt::press({Enter});
  EXPECT_TRUE(screenHas("Node not found in list"));
  EXPECT_FALSE(screenHas("2:2448/101"));
  tt::finish(running, {Enter, Esc});
}

TEST_F(NodelistUiTest, TheChoiceFollowsTheBarAndEscapeAsksAgain) {
  auto running = tt::startUi([] { app::pollDialog(); });
  tt::typeText("ANNA");
  tt::press({Enter});
  EXPECT_NE(row(1).find("2:2448/101"), std::string::npos) << row(1);
  EXPECT_NE(row(5).find("INA:plain.example"), std::string::npos) << row(5);
  tt::press({Down});
  EXPECT_NE(row(1).find("2:2448/102 (Pvt)"), std::string::npos) << row(1);
  EXPECT_NE(row(3).find("Sysop:anna schulz"), std::string::npos) << row(3);
  EXPECT_EQ(row(5).find("INA:plain.example"), std::string::npos) << row(5);
  tt::press({Esc});
  // No choice: the name is no address to use anyway.
  EXPECT_TRUE(screenHas("Node not found in list, use anyway ?"));
  tt::press({Enter});
  EXPECT_TRUE(screenHas("Poll Node:"));
  EXPECT_FALSE(screenHas("Select flavour"));
  tt::typeText("anna");
  tt::press({Enter, Down, Enter});
  EXPECT_TRUE(screenHas("Select flavour"));
  tt::finish(running, {charKey('h')});
  EXPECT_TRUE(tt::fileExists(out + "09900066.hlo"));
  EXPECT_FALSE(tt::fileExists(out + "01c20000.clo"));
}

TEST_F(NodelistUiTest, WithoutAUserListTheNameIsRefused) {
  ASSERT_TRUE(tt::runShell("rm " + tt::shellQuote(tmp / "nodelist.u17") + " && echo ok") == "ok\n");
  // As another compiler writes it: no user list inside the index either.
  std::string index = tt::readFile(tmp / "nodelist.i17");
  index.replace(0, 8, 8, '\0');
  tt::writeFile(tmp / "nodelist.i17", index);
  auto running = tt::startUi([] { app::pollDialog(); });
  tt::typeText("anna");
  tt::press({Enter});
  EXPECT_TRUE(screenHas("ERROR:"));
  EXPECT_TRUE(screenHas("No userlist found for this domain"));
  tt::press({Enter});
  EXPECT_TRUE(screenHas("Node not found in list, use anyway ?"));
  tt::press({Enter});
  tt::typeText("2:2448/101");
  tt::press({Enter});
  EXPECT_TRUE(screenHas("Select flavour"));
  EXPECT_NE(row(ui::screen.infoWindow.top + 2).find("Plain Node"), std::string::npos);
  tt::finish(running, {Esc});
}

// Flags longer than the window's row go on in the row below, cut after a
// comma.
TEST_F(NodelistUiTest, LongFlagsGoOnInTheRowBelow) {
  ASSERT_EQ(tt::compileNodelist(tmp.path, "Zone,2,Europe,Brussels,Zed_Zoner,32-2-1,33600,CM\r\n"
                                          "Host,2448,Net,Berlin,Hans_Host,49-30-100,33600,CM\r\n"
                                          ",103,Many_Flags,Berlin,Flo_Flag,49-30-103,"
                                          "33600,CM,XA,V34,V42B,IBN:binkp.example.net,IFC,ITN,IVM,INA:fido.example.org,U\r\n")
                .exitCode,
            0);
  const ui::Window& info = ui::screen.infoWindow;
  auto running = tt::startUi([] { app::mainMenu(); });
  tt::press({charKey('l')});
  tt::typeText("2448/103");
  tt::press({Enter});
  EXPECT_EQ(tt::bytesAt(info.top + 6, info.left + 2, 68),
            "Flags:    33600,CM,XA,V34,V42B,IBN:binkp.example.net,IFC,ITN,IVM,   ");
  EXPECT_EQ(tt::bytesAt(info.top + 7, info.left + 2, 68),
            "          INA:fido.example.org,U                                    ");
  tt::finish(running, {Esc});
}

// A regional list in CP866 with a "nodelistcharset" line for its domain: the
// names read as written.
TEST_F(NodelistUiTest, NamesInTheDomainsCharacterSet) {
  ASSERT_EQ(tt::compileNodelist(tmp.path, "Zone,2,Europe,Brussels,Zed_Zoner,32-2-1,33600,CM\r\n"
                                          "Host,2448,Net,Berlin,Hans_Host,49-30-100,33600,CM\r\n"
                                          ",103,\x91\xa8\xe1\xe2\xa5\xac\xa0,\x8c\xae\xe1\xaa\xa2\xa0,"
                                          "\x88\xa2\xa0\xad_\x8f\xa5\xe2\xe0\xae\xa2,7-495-1,33600,CM\r\n")
                .exitCode,
            0);
  config::settings.nodelistCharsets = {{"FidoNet", charset::Charset::CP866}};
  const ui::Window& info = ui::screen.infoWindow;
  auto running = tt::startUi([] { app::mainMenu(); });
  tt::press({charKey('l')});
  tt::typeText("2448/103");
  tt::press({Enter});
  EXPECT_NE(row(info.top + 2).find("Name: Система"), std::string::npos) << row(info.top + 2);
  EXPECT_NE(row(info.top + 3).find("Location: Москва"), std::string::npos) << row(info.top + 3);
  EXPECT_NE(row(info.top + 4).find("Sysop:Иван Петров"), std::string::npos) << row(info.top + 4);
  tt::finish(running, {Esc});
  config::settings.nodelistCharsets.clear();
}
