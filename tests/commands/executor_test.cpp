#include "commands/executor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "commands/external_program.h"
#include "config/settings.h"
#include "core/app_state.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "support/test_support.h"

namespace talmir::commands {
namespace {

using testing::fileExists;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

TEST(CommandWordsTest, SplitAtRunsOfBlanks) {
  EXPECT_EQ(splitCommandWords("  POLL   2:313/1\t c "), (std::vector<std::string>{"POLL", "2:313/1", "c"}));
  EXPECT_TRUE(splitCommandWords("   ").empty());
  std::string many;
  for (int i = 0; i < 300; ++i) many += "w ";
  EXPECT_EQ(splitCommandWords(many).size(), COMMAND_WORDS_MAX);
}

TEST(ExternalProgramTest, LinesAreParsedIntoRequests) {
  struct Case {
    const char* line;
    bool wait, windowed, foreground, shell;
    const char* text;
    const char* title;
  } cases[] = {
      {"Spawn /WIN/FG dir", true, true, true, false, "dir", "TALMIR-dir"},
      {"start *", false, false, false, true, "", "TALMIR-Shell"},
      {"SPAWN  ls -l", true, false, false, false, "ls -l", "TALMIR-ls -l"},
      {"Spawning x", true, false, false, false, "ing x", "TALMIR-ing x"},  // five letters count
      {"Start /fg  echo hi", false, false, true, false, "echo hi", "TALMIR-echo hi"},
      {"Start /winfg *-l", false, true, true, true, "-l", "TALMIR-Shell"},
      // An absolute path is the command, not options.
      {"Spawn /usr/bin/env true", true, false, false, false, "/usr/bin/env true", "TALMIR-/usr/bin/env true"},
      {"Spawn /WINDOW x", true, false, false, false, "/WINDOW x", "TALMIR-/WINDOW x"},
  };
  for (const auto& c : cases) {
    ExternalProgram p = parseExternalProgram(c.line);
    EXPECT_EQ(p.wait, c.wait) << c.line;
    EXPECT_EQ(p.windowed, c.windowed) << c.line;
    EXPECT_EQ(p.foreground, c.foreground) << c.line;
    EXPECT_EQ(p.shell, c.shell) << c.line;
    EXPECT_EQ(p.commandText, c.text) << c.line;
    EXPECT_EQ(p.title, c.title) << c.line;
  }
  EXPECT_TRUE(isExternalProgramLine("  start x"));
  EXPECT_FALSE(isExternalProgramLine("Star"));
  EXPECT_FALSE(isExternalProgramLine("execmacro x"));
}

// Command lines run in-process as the interactive program runs them: errors
// are logged, not fatal. Spawned shells write a trace file to show what ran.
class ExecutorTest : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    core::appState.autoMode = true;
    core::appState.batchMode = false;
    core::appState.configFromEnvironment = true;
    core::appState.configDirectory = dir.path;
    config::settings = config::Settings{};
    core::logSettings.file = dir / "talmir.log";
    config::settings.binkleyMode = true;  // a missing rescan flag is normal
    executorState = ExecutorState{};
  }
  void TearDown() override {
    core::appState.configFromEnvironment = false;
    core::appState.configDirectory.clear();
    config::settings = config::Settings{};
  }
  std::string traceLine(const std::string& word) { return "Spawn echo " + word + " >> " + (dir / "trace"); }
  std::string trace() { return readFile(dir / "trace"); }
  std::string log() { return readFile(dir / "talmir.log"); }
};

TEST_F(ExecutorTest, EveryBlockOfTheNameRunsInFileOrder) {
  writeFile(dir / "TALMIR.CFG", "outbound " + dir.path +
                                    "out\n"
                                    "MACRO Nightly, first block\n" +
                                    traceLine("one") +
                                    "\n"
                                    "\n"
                                    "  ; a comment line inside the body\n" +
                                    traceLine("two") +
                                    "\nENDMACRO\n"
                                    "Macro other, another\n" +
                                    traceLine("other") +
                                    "\nendmacro\n"
                                    "macro nightly, second block\n" +
                                    traceLine("three") + "\nendmacro\n");
  EXPECT_TRUE(runMacro("  nightly", core::ORIGIN_EVENT));
  EXPECT_EQ(trace(), "one\ntwo\nthree\n");
  // Blank and comment lines are no commands: nothing was reported.
  EXPECT_EQ(log().find("FATAL"), std::string::npos);
  EXPECT_TRUE(runMacro("nosuch", core::ORIGIN_EVENT));
  EXPECT_EQ(trace(), "one\ntwo\nthree\n");
}

TEST_F(ExecutorTest, BodyRunsToTheEndOfTheFileWithoutEndmacro) {
  writeFile(dir / "TALMIR.CFG", "macro open, no end\n" + traceLine("a") + "\n" + traceLine("b"));
  EXPECT_TRUE(runMacro("open", core::ORIGIN_EVENT));
  EXPECT_EQ(trace(), "a\nb\n");
}

TEST_F(ExecutorTest, MissingConfigurationMeansNoMacro) {
  EXPECT_FALSE(runMacro("nightly", core::ORIGIN_EVENT));
}

TEST_F(ExecutorTest, MacrosAndScriptsCallEachOther) {
  writeFile(dir / "night.cmd",
            "; a script\nab\n   " + traceLine("script") + " ; trailing comment\n" + "execmacro inner\n");
  writeFile(dir / "TALMIR.CFG", "macro outer, x\n" + traceLine("outer") + "\nexecscript " +
                                    (dir / "night.cmd") +
                                    "  \nendmacro\n"
                                    "macro inner, y\n" +
                                    traceLine("inner") + "\nendmacro\n");
  runCommandLine("execmacro outer", core::ORIGIN_INTERACTIVE);
  EXPECT_EQ(trace(), "outer\nscript\ninner\n");
  EXPECT_FALSE(runScript(dir / "missing.cmd", core::ORIGIN_INTERACTIVE));
  EXPECT_EQ(log().find("FATAL"), std::string::npos);
}

TEST_F(ExecutorTest, RecursionStopsAtTheNestingLimit) {
  writeFile(dir / "TALMIR.CFG",
            "macro loop, runs itself\n" + traceLine("x") + "\nexecmacro loop\nendmacro\n");
  EXPECT_TRUE(runMacro("loop", core::ORIGIN_EVENT));
  EXPECT_EQ(testing::readLines(dir / "trace").size(), static_cast<size_t>(MAX_NESTING_DEPTH));
  EXPECT_NE(log().find("Nesting deeper than 16, macro loop not run"), std::string::npos);
  EXPECT_EQ(executorState.nestingDepth, 0);
}

TEST_F(ExecutorTest, OverlongScriptLineIsSkippedWhole) {
  // Read in pieces, the tail of this line would be a command of its own.
  std::string line = traceLine("head") + std::string(SCRIPT_LINE_MAX, ' ') + traceLine("tail");
  writeFile(dir / "long.cmd", line + "\n" + traceLine("next") + "\n");
  EXPECT_TRUE(runScript(dir / "long.cmd", core::ORIGIN_EVENT));
  EXPECT_EQ(trace(), "next\n");
  EXPECT_NE(log().find("Line too long, skipped"), std::string::npos);
}

TEST_F(ExecutorTest, SpawnWaitsAndKeepsTheResultStartDoesNot) {
  std::string done = dir / "done";
  runCommandLine("Spawn sleep 0.3; touch " + done + "; exit 5", core::ORIGIN_INTERACTIVE);
  EXPECT_TRUE(fileExists(done));
  EXPECT_EQ(lastChildResult(), 5);
  EXPECT_NE(log().find("Spawn: sleep 0.3; touch " + done + "; exit 5 ended with code 5"), std::string::npos)
      << log();

  std::string later = dir / "later";
  runCommandLine("Start sleep 0.5; touch " + later, core::ORIGIN_INTERACTIVE);
  EXPECT_FALSE(fileExists(later));
  EXPECT_EQ(lastChildResult(), 0);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!fileExists(later) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(fileExists(later));
}

TEST_F(ExecutorTest, ShellThatCannotStartIsLoggedWithoutWaiting) {
  const char* saved = std::getenv("SHELL");
  std::string keep = saved ? saved : "";
  setenv("SHELL", "/nonexistent/shell", 1);
  runCommandLine("Spawn *", core::ORIGIN_INTERACTIVE);
  if (saved)
    setenv("SHELL", keep.c_str(), 1);
  else
    unsetenv("SHELL");
  EXPECT_EQ(lastChildResult(), 127);
  EXPECT_NE(log().find("Spawn: could not start /nonexistent/shell"), std::string::npos);
}

TEST_F(ExecutorTest, OtherLinesAreBatchCommandsWithTheirErrorsLogged) {
  runCommandLine("  FROBNICATE 1 2", core::ORIGIN_EVENT);
  EXPECT_NE(log().find("FATAL: Invalid command. Aborting, (rc = 1)"), std::string::npos);
}

TEST_F(ExecutorTest, EveryLineAnswersItsResult) {
  EXPECT_EQ(runCommandLine("Spawn exit 3", core::ORIGIN_EVENT), 3);
  EXPECT_EQ(runCommandLine("Spawn " + (dir / "no-such-program"), core::ORIGIN_EVENT), 127);
  EXPECT_EQ(runCommandLine("Start exit 3", core::ORIGIN_EVENT), 0);
  EXPECT_EQ(runCommandLine("FROBNICATE", core::ORIGIN_EVENT), core::RC_INVALID_COMMAND);
  EXPECT_EQ(runCommandLine("execscript " + (dir / "missing.cmd"), core::ORIGIN_EVENT), core::RC_FILE_PROBLEM);
  writeFile(dir / "ran.cmd", traceLine("script") + "\n");
  EXPECT_EQ(runCommandLine("execscript " + (dir / "ran.cmd"), core::ORIGIN_EVENT), 0);
  EXPECT_EQ(trace(), "script\n");
}

}  // namespace
}  // namespace talmir::commands
