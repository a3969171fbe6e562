#include "commands/batch_commands.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "commands/command_hooks.h"
#include "config/settings.h"
#include "core/app_state.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "outbound/node_entry.h"
#include "outbound/scanner.h"
#include "support/test_support.h"

namespace talmir::commands {
namespace {

using testing::TempDir;

// Commands as the interactive program runs them for an origin; the
// outbound-changed flags tell the main loop whose change to signal.
class BatchCommandsTest : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    core::appState.autoMode = true;
    core::appState.batchMode = false;
    config::settings = config::Settings{};
    config::settings.outboundDir = dir / "out/";
    core::logSettings.file = dir / "talmir.log";
    core::appState.outboundParent = dir.path;
    ftn::ownAddress = {2, 450, 16};
    testing::writeFile(dir / "out/.keep", "");
    clearFlags();
  }
  void TearDown() override {
    config::settings = config::Settings{};
    outbound::nodes.clear();
    ftn::ownAddress = {};
    commandHooks = CommandHooks{};
    clearFlags();
  }
  static void clearFlags() {
    for (auto& flag : core::appState.outboundChanged) flag = false;
  }
  static std::vector<bool> flags() {
    std::vector<bool> v;
    for (auto& flag : core::appState.outboundChanged) v.push_back(flag);
    return v;
  }
};

TEST_F(BatchCommandsTest, ChangesMarkTheOutboundOfTheirOrigin) {
  EXPECT_EQ(executeBatchCommand({"POLL", "2:450/17", "c"}, core::ORIGIN_EVENT), core::RC_OK);
  EXPECT_EQ(flags(), (std::vector<bool>{false, true, false}));
  clearFlags();
  outbound::scanOutbound();
  // Nothing is hold: no change, no signal.
  EXPECT_EQ(executeBatchCommand({"CHANGE", "H", "N"}, core::ORIGIN_INTERACTIVE), core::RC_OK);
  EXPECT_EQ(flags(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(executeBatchCommand({"change", "C", "H"}, core::ORIGIN_INTERACTIVE), core::RC_OK);
  EXPECT_EQ(flags(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(testing::fileExists(dir / "out/01c20011.hlo"));
  // A refused command answers its code and changes nothing.
  clearFlags();
  EXPECT_EQ(executeBatchCommand({"POLL", "2:450/17", "q"}, core::ORIGIN_EVENT), core::RC_BAD_PARAMETER);
  EXPECT_EQ(executeBatchCommand({}, core::ORIGIN_EVENT), core::RC_INVALID_COMMAND);
  EXPECT_EQ(flags(), (std::vector<bool>{false, false, false}));
}

TEST_F(BatchCommandsTest, ReminderAndHistoryGoToTheirOwners) {
  std::vector<bool> reminder;
  std::vector<std::pair<history::HistoryCutMode, unsigned>> cuts;
  commandHooks.setMailReminder = [&](bool on) { reminder.push_back(on); };
  commandHooks.cutHistory = [&](history::HistoryCutMode mode, unsigned amount) {
    cuts.emplace_back(mode, amount);
  };
  for (const char* word : {"ON", "off", "onward"})
    EXPECT_EQ(executeBatchCommand({"REMIND", word}, core::ORIGIN_EVENT), core::RC_OK);
  EXPECT_EQ(reminder, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(executeBatchCommand({"HCUT", "30d"}, core::ORIGIN_EVENT), core::RC_OK);
  EXPECT_EQ(executeBatchCommand({"HCUT", "12"}, core::ORIGIN_EVENT), core::RC_OK);
  EXPECT_EQ(executeBatchCommand({"HCUT", "0"}, core::ORIGIN_EVENT), core::RC_BAD_PARAMETER);
  EXPECT_EQ(cuts, (std::vector<std::pair<history::HistoryCutMode, unsigned>>{
                      {history::CUT_BY_DAYS, 30}, {history::CUT_BY_SESSIONS, 12}}));
  EXPECT_EQ(flags(), (std::vector<bool>{false, false, false}));
}

}  // namespace
}  // namespace talmir::commands
