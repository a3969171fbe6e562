// The built program running macros, scripts and external programs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "e2e/batch_fixture.h"

namespace talmir::testing {
namespace {

class BatchMacroTest : public BatchTest {
 protected:
  std::string traceLine(const std::string& word) { return "Spawn echo " + word + " >> " + (root / "trace"); }
  std::string trace() { return readFile(root / "trace"); }
};

TEST_F(BatchMacroTest, EveryBlockOfTheNameRunsInFileOrder) {
  writeConfig(
      "Macro nightly, Nightly polls\n"
      "POLL 2:450/17 c\n" +
      traceLine("first") +
      "\n"
      "EndMacro\n"
      "Macro weekly, Not this one\n" +
      traceLine("weekly") +
      "\nendmacro\n"
      "MACRO NIGHTLY, Second block\n" +
      traceLine("second") + "\nendmacro\n");
  auto r = run({"MACRO", "nightly"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(trace(), "first\nsecond\n");
  EXPECT_TRUE(fileExists(out + "01c20011.clo"));
  EXPECT_TRUE(logHas("- " + out + "01c20011.clo Created"));

  // An unknown name, or none, runs nothing and says so.
  EXPECT_EQ(run({"macro", "monthly"}).exitCode, 1);
  EXPECT_TRUE(logHas("- Macro monthly not found"));
  EXPECT_EQ(run({"macro"}).exitCode, 2);
  EXPECT_EQ(trace(), "first\nsecond\n");
}

TEST_F(BatchMacroTest, MacrosAndScriptsNest) {
  writeFile(root / "night.cmd",
            "; the night script\n"
            "ab\n"
            "   POLL 2:450/18 h ; hold poll\n"
            "execmacro inner\n");
  writeConfig("macro outer, calls a script\n" + traceLine("outer") + "\nexecscript " + (root / "night.cmd") +
              "\nendmacro\nmacro inner, called\n" + traceLine("inner") + "\nendmacro\n");
  auto r = run({"macro", "outer"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(trace(), "outer\ninner\n");
  EXPECT_TRUE(fileExists(out + "01c20012.hlo"));
}

TEST_F(BatchMacroTest, RecursionIsStopped) {
  writeConfig("macro loop, itself\n" + traceLine("x") + "\nexecmacro LOOP\nendmacro\n");
  auto r = run({"macro", "loop"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(readLines(root / "trace").size(), 16u);
  EXPECT_TRUE(logHas("- Nesting deeper than 16, macro LOOP not run"));
  EXPECT_TRUE(logHas("- End (rc = 1)"));
}

TEST_F(BatchMacroTest, AMacroThatCallsItselfTwiceRunsWithinItsBudget) {
  // Depth alone would allow 2^16 runs; the whole run stops at 10,000 commands.
  writeConfig("macro fork, itself twice\nTOUCH " + (root / "touched") +
              "\nexecmacro fork\nexecmacro fork\nendmacro\n");
  auto started = std::chrono::steady_clock::now();
  auto r = run({"macro", "fork"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_TRUE(logHas("- Macro or script run stopped after 10000 commands"));
  EXPECT_TRUE(logHas("- End (rc = 1)"));
}

TEST_F(BatchMacroTest, ErrorOrExitInsideAMacroEndsTheProgram) {
  writeConfig("macro bad, stops at the error\n" + traceLine("before") + "\nPOLL 2:450/17 X\n" +
              traceLine("after") +
              "\nendmacro\n"
              "macro leave, exits\nEXIT 3\n" +
              traceLine("after-exit") + "\nendmacro\n");
  auto r = run({"macro", "bad"});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(stripLogTime(r.err.substr(0, r.err.size() - 1)), "- FATAL: Bad Parameter, (rc = 4)");
  EXPECT_EQ(trace(), "before\n");
  EXPECT_EQ(run({"macro", "leave"}).exitCode, 3);
  EXPECT_EQ(trace(), "before\n");
}

TEST_F(BatchMacroTest, SpawnWaitsWithInheritedOutputStartDoesNot) {
  std::string late = root / "late";
  writeConfig(
      "macro run, programs\n"
      "Spawn /WIN/FG echo child says hello; echo child complains >&2\n"
      "Spawn sleep 0.3; touch " +
      (root / "waited") +
      "\n"
      "execscript " +
      (root / "check.cmd") +
      "\n"
      "Start sleep 1; touch " +
      late +
      "\n"
      "endmacro\n");
  // Runs only after the waited child is done.
  writeFile(root / "check.cmd", "Spawn test -e " + (root / "waited") + " && touch " + (root / "seen") + "\n");
  auto r = run({"macro", "run"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "child says hello\n");
  EXPECT_EQ(r.err, "child complains\n");
  EXPECT_TRUE(fileExists(root / "seen"));
  EXPECT_FALSE(fileExists(late));  // talmir ended before the started program did
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fileExists(late) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fileExists(late));
}

TEST_F(BatchMacroTest, ChildThatTouchesTheRescanFlagRefreshesTheNodeList) {
  // The outbound is empty at start; the child adds mail and signals it, so
  // the CHANGE that follows finds the node instead of failing with code 5.
  writeConfig(
      "macro mailer, child adds mail\n"
      "Spawn printf '/files/a.zip\\r\\n' > " +
      out + "01c20011.hlo; sleep 0.05; touch " + (root / "rescan.flg") +
      "\nCHANGE H C\nendmacro\n"
      "macro silent, child adds mail without a signal\n"
      "Spawn printf '' > " +
      out + "01c20012.hlo\nCHANGE H C\nendmacro\n");
  auto r = run({"macro", "mailer"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(fileExists(out + "01c20011.clo"));
  std::filesystem::remove(out + "01c20011.clo");
  EXPECT_EQ(run({"macro", "silent"}).exitCode, 5);
  EXPECT_TRUE(fileExists(out + "01c20012.hlo"));
}

}  // namespace
}  // namespace talmir::testing
