// A nodelist compiled again under the same day number, with talmir-nlc killed
// at every point where it changes the file system: whatever the kill left,
// the lookup finds the whole old compile or the whole new one (tables, the
// lines they point at and the user list), never parts of both; and the next
// run finishes the switch and leaves no file of the killed run behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ftn/address.h"
#include "nodelist/lookup.h"
#include "support/nodelist_setup.h"
#include "support/outbound_setup.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

using namespace talmir;
using namespace talmir::testing;

namespace {

constexpr int KILLED = 128 + 9;
const char* const ADDRESSES[] = {"2:2448/0", "2:2448/100", "2:2448/101", "2:2448/102"};

// Both lists have the same nodes; every sysop and the offsets of the lines
// differ, so a table of one pointing into the text of the other shows.
std::string list(const std::string& who, const std::string& padding) {
  return withListCrc(";A Nodelist -- Day number 017 : 00000\r\n" + padding +
                     "Zone,2,Europe,Brussels," + who + "_Zoner,1,300\r\n"
                     "Host,2448,Net,Berlin," + who + "_Host,1,300\r\n"
                     "Hub,100,Hub,Berlin," + who + "_Hub,1,300\r\n"
                     ",101,Node,Berlin," + who + "_Plain,1,300\r\n"
                     ",102,Node,Berlin," + who + "_Other,1,300\r\n\x1a");
}

struct NlcSwitchTest : ::testing::Test {
  TempDir root;
  std::string nl;
  void SetUp() override {
    useTemporaryOutbound(root.path);
    nl = root / "nl/";
    useNodelistDir(nl);
    writeFile(nl + "old/NODELIST.017", list("Alpha", ""));
    writeFile(nl + "new/NODELIST.017", list("Beta", ";a longer head for the new list\r\n"));
    ASSERT_EQ(runShell("cd " + shellQuote(nl) + " && (cd old && zip -q ../OLD.Z17 NODELIST.017) &&" +
                       " (cd new && zip -q ../NEW.Z17 NODELIST.017) && echo ok"),
              "ok\n");
  }
  void TearDown() override { forgetTemporaryOutbound(); }

  // "Alpha" or "Beta" when every lookup and the name search found that
  // compile whole; otherwise what was mixed.
  static std::string compileSeen() {
    std::set<std::string> seen;
    for (const char* address : ADDRESSES) {
      nodelist::NodeInfo info;
      if (nodelist::lookupIndex(ftn::parseAddress(address, false), info) != nodelist::LOOKUP_FOUND)
        return std::string(address) + " not found";
      seen.insert(info.sysop.substr(0, info.sysop.find(' ')));
    }
    std::vector<nodelist::NodeInfo> matches;
    if (!nodelist::findUsersOfZone(2, "", matches)) return "no user list";
    if (matches.size() != 5) return "user list of " + std::to_string(matches.size()) + " lines";
    for (const nodelist::NodeInfo& match : matches) seen.insert(match.sysop.substr(0, match.sysop.find(' ')));
    std::string all;
    for (const std::string& who : seen) all += (all.empty() ? "" : " and ") + who;
    return all;
  }
};

}  // namespace

TEST_F(NlcSwitchTest, KilledAnywhereTheLookupFindsOneWholeCompile) {
  ASSERT_EQ(runNlc({"OLD.Z17", "nodelist"}, nl).exitCode, 0);
  ASSERT_EQ(compileSeen(), "Alpha");
  int point = 1;
  for (;; ++point) {
    RunResult r = runProgram(TALMIR_NLC_BINARY, {"NEW.Z17", "nodelist"}, nl,
                             {{"TALMIR_CRASH_AT", std::to_string(point)}}, 60);
    const std::string seen = compileSeen();
    EXPECT_TRUE(seen == "Alpha" || seen == "Beta") << "killed at point " << point << ": " << seen;
    if (r.exitCode != KILLED) {
      ASSERT_EQ(r.exitCode, 0) << r.err;
      break;
    }
    // The next run of the old list puts the old compile back, and cleans up.
    RunResult again = runNlc({"OLD.Z17", "nodelist"}, nl);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(compileSeen(), "Alpha");
    EXPECT_EQ(listNames(nl), (std::vector<std::string>{"NEW.Z17", "OLD.Z17", "new", "nodelist.i17",
                                                       "nodelist.u17", "old"}))
        << "after a kill at point " << point;
  }
  EXPECT_GT(point, 3);
  EXPECT_EQ(compileSeen(), "Beta");
}

// Only temporary files of our own names whose process is gone are removed:
// not those of a run still going, not a symlink, not other names.
TEST_F(NlcSwitchTest, TheNextRunRemovesWhatOnlyADeadRunLeft) {
  const std::string dead = std::to_string(deadProcessId()), live = std::to_string(getpid());
  for (const std::string& name : {"nodelist.i17.tmp" + dead, "nodelist.u03.tmp" + dead,
                                  "NODELIST.nl17.tmp" + dead, "nodelist.i17.tmp" + live, "other.i17.tmp" + dead,
                                  "nodelist.i17.tmpx" + dead, "nodelist.i17.tmp0" + dead})
    writeFile(nl + name, "left");
  ASSERT_EQ(symlink((nl + "old/NODELIST.017").c_str(), (nl + "nodelist.pl17.tmp" + dead).c_str()), 0);
  RunResult r = runNlc({"OLD.Z17", "nodelist"}, nl);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("removed NODELIST.nl17.tmp" + dead + ", left by a run that was stopped\n"),
            std::string::npos)
      << r.out;
  std::vector<std::string> kept = {"NEW.Z17",      "OLD.Z17", "new", "nodelist.i17", "nodelist.i17.tmp" + live,
                                   "nodelist.i17.tmp0" + dead, "nodelist.i17.tmpx" + dead,
                                   "nodelist.pl17.tmp" + dead, "nodelist.u17", "old", "other.i17.tmp" + dead};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(listNames(nl), kept);
}
