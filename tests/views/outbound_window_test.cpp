#include "views/outbound_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "ftn/domains.h"
#include "monitor/line_entry.h"
#include "outbound/node_entry.h"
#include "support/node_status.h"
#include "terminal/console.h"
#include "ui/colours.h"
#include "ui/window.h"

using namespace talmir;
using outbound::NodeEntry;
namespace headless = platform::headless;

namespace {

outbound::CalendarDate packDate(int day, int month, int year) {
  return outbound::CalendarDate{year, month, day};
}

NodeEntry node(uint16_t zone, uint16_t net, uint16_t number, uint16_t point, const char* status,
               uint16_t files, uint32_t size, uint16_t tries) {
  NodeEntry e;
  e.zone = zone;
  e.net = net;
  e.node = number;
  e.point = point;
  e.form = point ? ftn::FORM_4D : ftn::FORM_3D;
  e.status = talmir::testing::statusOf(status);
  e.fileCount = files;
  e.totalSize = size;
  e.fileDate = packDate(5, 3, 2024);
  e.tries = tries;
  return e;
}

std::vector<NodeEntry> sampleNodes() {
  return {
      node(2, 450, 16, 0, "-N-C--------", 3, 1048576, 2),
      node(2, 450, 16, 1, "-----H------", 1, 1000000, 0),
      node(2, 2448, 1001, 0, "F----------R", 12, 5120, 11),
      node(21, 1, 100, 0, "-------D-I--", 2, 4096, 0),
  };
}

struct OutboundWindowTest : ::testing::Test {
  config::Settings savedSettings;

  void SetUp() override {
    savedSettings = config::settings;
    ftn::domains = {{"fidonet", "out", "nodelist", "1-6"}, {"othernet", "other", "other", "21-22"}};
  }
  void TearDown() override {
    config::settings = savedSettings;
    ftn::domains.clear();
    outbound::nodes.clear();
    monitor::lines.clear();
    views::outboundView = {};
    platform::restoreScreen();
  }
  void start(uint16_t rows, uint16_t cols) {
    platform::ConsoleOptions options;
    options.backend = platform::ConsoleBackend::Headless;
    options.rows = rows;
    options.cols = cols;
    std::string error;
    ASSERT_TRUE(platform::initConsole(options, error)) << error;
    ui::initScreen();
    views::initOutboundLayout();
  }
  static std::string screen() {
    std::string all;
    for (const std::string& line : headless::screenLines()) all += line + "\n";
    return all;
  }
};

// Trailing blanks of each row are kept: the golden screen pins every column.
const char* const GOLDEN_80x25 = R"(
                TALMIR, Outbound Manager V 1.00.pre1  (XenMode)                 
╔═══Overview══════════════════════════════════════╤═══Statistics═══════════════╗
║                                                 │ Nodes  :      4            ║
║                                                 │ Files  :     18            ║
║                                                 │ Size   :   2009 K          ║
║                                                 │ Last schedule:      nightly║
╠═══Outbound View═════════════════════════════════╧═══════════════════← → ↔════╣
║──Domain──────────Address/Node─────Files───Size──────Date───Tried────Status───▲
║ fidonet         2:450/16             3    1024 K 05.03.2024   2 -N-C-------- ▒
║    └───────     2:450/16.1           1  1000000   05.03.2024   0-----H------ ▒
║    └───────     2:2448/1001         12    5120   05.03.2024  11 F----------R ▒
║ othernet       21:1/100              2    4096   05.03.2024   0 -------D-I-- ▒
║                                                                              ▒
║                                                                              ▒
║                                                                              ▒
║                                                                              ▒
║                                                                              ▒
║                                                                              ▒
║                                                                              ▒
║                                                                              ▒
║                                                                              ▼
╠═══Pipe View (inactive)══════════════════════════════════════════════+/-══════╣
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
 F1:Help  CR:Context  Marked:   002        Del: Detail  F10/Ins:Menu  ESC:Exit  
)";

}  // namespace

TEST_F(OutboundWindowTest, GoldenFrameAndRowsOn80x25) {
  start(25, 80);
  outbound::nodes = sampleNodes();
  views::showLastSchedule("nightly");
  views::drawOutboundFrame();
  views::redrawOutboundWindow(0, 0, 2);
  EXPECT_EQ("\n" + screen(), GOLDEN_80x25);
}

TEST_F(OutboundWindowTest, AttributesOfTitleHeaderRowsAndReminder) {
  start(25, 80);
  outbound::nodes = sampleNodes();
  views::drawOutboundFrame();
  views::redrawOutboundWindow(0, 0, 0);
  EXPECT_EQ(headless::cellAt(0, 0).attr, ui::mainColour(16));
  EXPECT_EQ(headless::cellAt(24, 32).attr, ui::mainColour(16));
  EXPECT_EQ(headless::cellAt(7, 1).attr, ui::mainColour(7));
  EXPECT_EQ(headless::cellAt(8, 1).attr, ui::mainColour(5));
  EXPECT_EQ(headless::cellAt(8, 79).attr, ui::mainColour(6));   // scroll bar
  EXPECT_EQ(headless::cellAt(2, 62).attr, ui::mainColour(4));   // node count
  EXPECT_EQ(headless::cellAt(22, 30).attr, ui::mainColour(8));  // pipe window

  EXPECT_EQ(headless::screenText(2, 75, 4), "    ");
  EXPECT_EQ(headless::cellAt(2, 75).attr, ui::mainColour(3));
  views::setMailReminder(true);
  EXPECT_EQ(headless::screenText(2, 75, 4), "Mail");
  for (int col = 75; col < 79; ++col) EXPECT_EQ(headless::cellAt(2, col).attr, 0x8B);
  views::redrawOutboundWindow(0, 0, 0);
  EXPECT_EQ(headless::cellAt(2, 75).attr, 0x8B);
  views::setMailReminder(false);
  EXPECT_EQ(headless::screenText(2, 75, 4), "    ");

  views::drawNodeRow(2, 10, ui::mainColour(6));
  EXPECT_EQ(headless::cellAt(10, 1).attr, ui::mainColour(6));
  EXPECT_EQ(headless::cellAt(10, 78).attr, ui::mainColour(6));
  EXPECT_EQ(headless::screenText(10, 18, 11), "2:2448/1001");
}

TEST_F(OutboundWindowTest, WideScreenWithSnoopAndAlways4d) {
  config::settings.snoop = true;
  config::settings.pipeWindowSize = 60;
  config::settings.always4d = true;
  config::settings.binkleyMode = true;
  monitor::lines = {{"\\PIPE\\LINE1", "", "Modem line one", 1}};
  start(50, 132);
  EXPECT_EQ(views::outboundView.layout.listBottom, 23);
  outbound::nodes = sampleNodes();
  views::drawOutboundFrame();
  views::redrawOutboundWindow(0, 0, 0);

  const std::string title = "TALMIR, Outbound Manager V 1.00.pre1  (BinkMode)";
  EXPECT_EQ(headless::screenText(0, (132 - int(title.size())) / 2, int(title.size())), title);
  EXPECT_EQ(headless::screenText(1, 106, 10), "Statistics");
  EXPECT_EQ(headless::screenText(7, 88, 5), "Files");
  // Address right-aligned in the point form; numbers from column cols - 43.
  EXPECT_EQ(headless::screenText(8, 15, 23), "          2:450/16.0   ");
  EXPECT_EQ(headless::screenText(8, 89, 28), "  3    1024 K 05.03.2024   2");
  EXPECT_EQ(headless::screenText(8, 118, 12), "-N-C--------");
  EXPECT_EQ(headless::screenText(9, 5, 8), "└───────");
  EXPECT_EQ(headless::screenText(11, 2, 8), "othernet");

  EXPECT_EQ(headless::screenText(23, 0, 30), "╠═══Pipe View: Modem line one═");
  EXPECT_EQ(headless::screenText(23, 122, 3), "+/-");
  EXPECT_EQ(headless::screenText(23, 131, 1), "╣");
  EXPECT_EQ(headless::screenText(7, 131, 1), "▲");
  EXPECT_EQ(headless::screenText(8, 131, 1), "▒");
  EXPECT_EQ(headless::screenText(21, 131, 1), "▒");
  EXPECT_EQ(headless::screenText(22, 131, 1), "▼");
  EXPECT_EQ(headless::cellAt(24, 10).attr, ui::mainColour(8));
  EXPECT_EQ(headless::cellAt(47, 10).attr, ui::mainColour(8));
  EXPECT_EQ(headless::screenText(48, 0, 2), "╚═");
}

// An outbound that is not there says so instead of looking empty.
TEST_F(OutboundWindowTest, MissingOutboundIsNamed) {
  start(25, 80);
  config::settings.outboundDir = "/nonexistent-talmir/outb/";
  views::drawOutboundFrame();
  views::redrawOutboundWindow(0, 0, 0);
  EXPECT_NE(headless::screenLine(8).find("Outbound /nonexistent-talmir/outb does not exist"), std::string::npos)
      << headless::screenLine(8);
  config::settings.outboundDir.clear();
}

TEST_F(OutboundWindowTest, EmptyListShowsOnlyTheCentredTextAndZeroStatistics) {
  start(25, 80);
  views::drawOutboundFrame();
  views::redrawOutboundWindow(0, 0, 0);
  EXPECT_EQ(headless::screenText(8, 1, 78),
            std::string(24, ' ') + "Outbound directories are empty" + std::string(24, ' '));
  EXPECT_EQ(headless::cellAt(8, 1).attr, ui::mainColour(6));
  EXPECT_EQ(headless::cellAt(8, 78).attr, ui::mainColour(6));
  for (int row = 9; row < 21; ++row) EXPECT_EQ(headless::screenText(row, 1, 78), std::string(78, ' '));
  EXPECT_EQ(headless::screenText(2, 62, 5), "    0");
  EXPECT_EQ(headless::screenText(3, 62, 5), "    0");
  EXPECT_EQ(headless::screenText(4, 62, 7), "    0 K");
  EXPECT_EQ(headless::screenText(24, 32, 3), "000");
}

TEST_F(OutboundWindowTest, RedrawStartsAtTheFirstShownEntryAndClearsWhatIsLeft) {
  start(25, 80);
  for (uint16_t n = 1; n <= 30; ++n) outbound::nodes.push_back(node(2, 450, n, 0, "-N----------", 1, 100, 0));
  views::drawOutboundFrame();
  views::redrawOutboundWindow(20, 3, 0);  // entries 17.. from row 8
  EXPECT_EQ(headless::screenText(8, 15, 12), "   2:450/18 ");
  EXPECT_EQ(headless::screenText(20, 15, 12), "   2:450/30 ");
  EXPECT_EQ(headless::screenText(2, 62, 5), "   30");

  outbound::nodes.resize(2);
  views::redrawOutboundWindow(1, 1, 0);
  EXPECT_EQ(headless::screenText(8, 15, 12), "   2:450/1  ");
  EXPECT_EQ(headless::screenText(9, 15, 12), "   2:450/2  ");
  for (int row = 10; row < 21; ++row) EXPECT_EQ(headless::screenText(row, 1, 78), std::string(78, ' '));
}
