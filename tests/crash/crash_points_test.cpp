// Every outbound operation killed at every point where it changes the file
// system (TALMIR_CRASH_AT, platform/crash_points.h), once plainly and once
// with the write at that point torn in half; then the same command runs
// again, as the next cron run would. After the kill no message, attach or
// request line may be lost (it is under a name the mailer sends, or put
// aside for the next run), none may be under two sendable names, no packet
// may be torn under a sendable name. After the next run the outbound must be
// exactly what one uninterrupted run makes: no flag of ours, no work file,
// no transient name left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "outbound_inventory.h"
#include "support/test_support.h"

namespace talmir::crash_test {
namespace {

using testing::RunResult;
using testing::TempDir;
using testing::writeFile;

constexpr int KILLED = 128 + 9;

struct Operation {
  const char* name;
  std::vector<std::string> command;
};

const Operation OPERATIONS[] = {
    {"ChangeOneFlavour", {"CHANGE", "H", "C"}},
    {"ChangeAllMail", {"CHANGE", "2:450/*", "*", "N"}},
    {"Freeze", {"FREEZE", "2:450/*"}},
    {"Unfreeze", {"UNFREEZE", "2:450/*"}},
    {"ReaddressIntoListedNode", {"READRESS", "2:450/1", "2:450/2"}},
    {"ReaddressToNewNode", {"READRESS", "2:450/1", "2:450/9"}},
    {"ReaddressManyIntoOne", {"READRESS", "2:450/*", "2:450/2"}},
    {"KillAll", {"KILL", "2:450/*", "ALL"}},
    {"Poll", {"POLL", "2:450/1", "2:450/5", "2:450/1.2", "C"}},
    {"Request", {"REQUEST", "2:450/1", "NEWFILE", "SECRET_!pw"}},
};

struct CrashCase {
  Operation operation;
  bool torn;
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.operation.name << (c.torn ? " torn" : ""); }

std::string caseName(const ::testing::TestParamInfo<CrashCase>& info) {
  return std::string(info.param.operation.name) + (info.param.torn ? "TornWrite" : "");
}

std::vector<CrashCase> allCases() {
  std::vector<CrashCase> cases;
  for (const auto& operation : OPERATIONS)
    for (bool torn : {false, true}) cases.push_back({operation, torn});
  return cases;
}

std::string describe(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += " " + name;
  return text;
}

class CrashPointTest : public ::testing::TestWithParam<CrashCase> {
 protected:
  Inventory initial, reference;

  void SetUp() override {
    TempDir dir;
    writeCrashFixture(dir.path);
    initial = takeInventory(dir.path);
    RunResult run = testing::runTalmir(GetParam().operation.command, dir.path);
    ASSERT_NE(run.exitCode, KILLED);
    reference = takeInventory(dir.path);
    ASSERT_TRUE(reference.flags.empty() && reference.workFiles.empty()) << describe(reference.workFiles);
  }

  // Right after the kill: nothing lost, nothing sendable twice, nothing torn where the mailer looks.
  void checkAfterKill(const Inventory& now, const std::string& at) {
    EXPECT_TRUE(now.torn.empty()) << at << describe(now.torn);
    std::map<std::string, int> before = initial.itemCounts(), after = reference.itemCounts(),
                               seen = now.itemCounts();
    for (const auto& [item, count] : seen)
      EXPECT_LE(count, std::max(before[item], after[item])) << at << ": duplicated " << item;
    for (const auto& [item, count] : before) {
      if (after[item] == 0) continue;  // gone by design (killed)
      bool kept = seen[item] > 0 || std::count(now.putAside.begin(), now.putAside.end(), item) > 0;
      EXPECT_TRUE(kept) << at << ": lost " << item;
    }
  }

  // After the next run: as one uninterrupted run left it.
  void checkAfterNextRun(const Inventory& now, const std::string& at) {
    EXPECT_EQ(now.files, reference.files) << at;
    EXPECT_TRUE(now.flags.empty()) << at << describe(now.flags);
    EXPECT_TRUE(now.workFiles.empty()) << at << describe(now.workFiles);
    EXPECT_TRUE(now.transients.empty()) << at << describe(now.transients);
    EXPECT_TRUE(now.torn.empty()) << at << describe(now.torn);
  }
};

TEST_P(CrashPointTest, KilledAnywhereTheNextRunFinishesTheChange) {
  const CrashCase& c = GetParam();
  int points = 0;
  for (int k = 1; k < 400; ++k) {
    TempDir dir;
    writeCrashFixture(dir.path);
    std::vector<std::pair<std::string, std::string>> env = {{"TALMIR_CRASH_AT", std::to_string(k)}};
    if (c.torn) env.emplace_back("TALMIR_CRASH_TORN", "1");
    RunResult crashed = testing::runTalmir(c.operation.command, dir.path, env);
    if (crashed.exitCode != KILLED) break;  // every point of the operation was passed
    ++points;
    std::string at = std::string(c.operation.name) + " killed at point " + std::to_string(k);
    checkAfterKill(takeInventory(dir.path), at);
    RunResult next = testing::runTalmir(c.operation.command, dir.path);
    ASSERT_NE(next.exitCode, KILLED) << at;
    EXPECT_EQ(next.err.find("Sanitizer"), std::string::npos) << at << next.err;
    checkAfterNextRun(takeInventory(dir.path), at);
    if (HasFailure()) break;
  }
  EXPECT_GT(points, 3) << "the operation passed too few crash points to be tested";
}

// A change the next run finishes is logged as the change it was, not only
// as a join: the log stays a full record of what happened to the mail.
TEST(CrashPointLogTest, AChangeFinishedByTheNextRunIsLoggedAsTheChange) {
  struct Case {
    std::vector<std::string> command;
    std::string logged;  // the pattern takes the node's point too
  };
  for (const Case& c : {Case{{"CHANGE", "2:450/1", "*", "C"}, "\\+ Changed 2:450/1(\\.1)? to C"},
                        Case{{"READRESS", "2:450/1", "2:450/2"}, "\\+ Readdressed 2:450/1(\\.1)? to 2:450/2"}}) {
    const std::regex logged(c.logged + ": finished after an interruption");
    int finished = 0;
    for (int k = 1; k < 400; ++k) {
      TempDir dir;
      writeCrashFixture(dir.path);
      RunResult crashed = testing::runTalmir(c.command, dir.path, {{"TALMIR_CRASH_AT", std::to_string(k)}});
      if (crashed.exitCode != KILLED) break;
      std::filesystem::remove(dir.path + "talmir.log");
      ASSERT_NE(testing::runTalmir(c.command, dir.path).exitCode, KILLED);
      bool joinFinished = false, changeLogged = false;
      for (const auto& line : testing::readLines(dir.path + "talmir.log")) {
        std::string text = testing::stripLogTime(line);
        joinFinished = joinFinished || text.find("Finished an interrupted join") != std::string::npos;
        changeLogged = changeLogged || std::regex_match(text, logged);
      }
      EXPECT_EQ(changeLogged, joinFinished) << c.command[0] << " killed at point " << k;
      finished += joinFinished;
    }
    EXPECT_GT(finished, 0) << c.command[0] << ": no kill left a change for the next run to finish";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, CrashPointTest, ::testing::ValuesIn(allCases()), caseName);

}  // namespace
}  // namespace talmir::crash_test
