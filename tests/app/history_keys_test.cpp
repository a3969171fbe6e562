// The keys and the menu entry that open the session list.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "config/settings.h"
#include "core/app_state.h"
#include "outbound/scanner.h"
#include "support/history_bytes.h"
#include "support/outbound_setup.h"
#include "support/test_support.h"
#include "ui/headless_ui.h"
#include "views/outbound_window.h"

using namespace talmir;
using namespace talmir::testing;
using namespace talmir::testing::keys;
namespace headless = platform::headless;

namespace {

struct HistoryKeys : HeadlessUi {
  TempDir tmp;

  void SetUp() override {
    core::appState.autoMode = true;
    HeadlessUi::SetUp();
    useTemporaryOutbound(tmp.path);
    app::mainLoop = app::MainLoopState{};
    config::settings.historyPath = tmp / "TALMIR.HIS";
    SessionBytes out, in;
    out.node = 1, out.flags = OUTGOING;
    in.node = 2, in.flags = INCOMING;
    writeFile(tmp / "TALMIR.HIS", historyFileBytes({out, in}));
    outbound::scanOutbound();
    views::initOutboundLayout();
    views::drawOutboundFrame();
    views::redrawOutboundWindow(0, 0, 0);
  }
  void TearDown() override {
    forgetTemporaryOutbound();
    core::appState.autoMode = false;
    HeadlessUi::TearDown();
  }
  static int rowsShown(const std::string& address) {
    int n = 0;
    for (const auto& line : headless::screenLines()) n += line.find(address) != std::string::npos;
    return n;
  }
  // Runs the key, reads which sessions its list shows, and closes the list.
  static std::pair<int, int> listedBy(uint32_t code, std::initializer_list<platform::Key> menuKeys = {}) {
    auto running = startUi([code] { app::handleKey(code); });
    press(menuKeys);
    std::pair<int, int> shown{rowsShown("2:450/1.0"), rowsShown("2:450/2.0")};
    finish(running, {Esc});
    return shown;
  }
};

}  // namespace

TEST_F(HistoryKeys, AltKeysAndDisplayHistoryShowTheirDirection) {
  EXPECT_EQ(listedBy(0x1E), std::make_pair(1, 1));  // Alt-A
  EXPECT_EQ(listedBy(0x17), std::make_pair(0, 1));  // Alt-I
  EXPECT_EQ(listedBy(0x18), std::make_pair(1, 0));  // Alt-O
  auto d = platform::charKey('d');
  EXPECT_EQ(listedBy(0x44, {d, platform::charKey('i')}), std::make_pair(0, 1));
  EXPECT_EQ(listedBy(0x44, {d, platform::charKey('o')}), std::make_pair(1, 0));
  EXPECT_EQ(listedBy(0x44, {d, platform::charKey('a')}), std::make_pair(1, 1));
}
