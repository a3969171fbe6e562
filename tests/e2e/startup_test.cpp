// The built program in batch mode: start-up, configuration errors, the log frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/result_codes.h"
#include "support/test_support.h"

using namespace talmir::testing;

namespace {

std::vector<std::string> logTexts(const std::string& path) {
  std::vector<std::string> texts;
  for (const auto& line : readLines(path)) texts.push_back(stripLogTime(line));
  return texts;
}

// With its outbound in place: a missing one is a problem of its own.
std::string baseConfig(const TempDir& dir) {
  std::filesystem::create_directories(dir / "out");
  return "outbound " + dir.path + "out\nlogfile " + dir.path + "talmir.log\nadress 2:450/100\n";
}

// "- DD Mon HH:MM:SS TALMIR  text"
bool isLogLine(const std::string& line) {
  if (line.size() < 26 || line.compare(0, 2, "- ") != 0 || line.compare(17, 9, " TALMIR  ") != 0)
    return false;
  const char* months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  bool monthOk = false;
  for (int m = 0; m < 12; ++m) monthOk |= line.compare(5, 3, months + 3 * m, 3) == 0;
  auto digits = [&](size_t at) {
    return std::isdigit((unsigned char)line[at]) && std::isdigit((unsigned char)line[at + 1]);
  };
  return monthOk && digits(2) && line[4] == ' ' && line[8] == ' ' && digits(9) && line[11] == ':' &&
         digits(12) && line[14] == ':' && digits(15);
}

}  // namespace

TEST(Startup, MissingConfigurationSaysWhereItLookedAndFails) {
  TempDir dir;
  auto r = runTalmir({"poll", "2:450/1"}, dir.path, {{"TALMIR", dir / "etc"}});
  EXPECT_EQ(r.exitCode, 16);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Fatal Error: Configuration file not found: looked for TALMIR.CFG (in any case) in " +
                       dir.path + " and " + (dir / "etc/") + "\n");
  EXPECT_EQ(listNames(dir.path), std::vector<std::string>{});
  // A configuration that is no regular file is no configuration.
  std::filesystem::create_directories(dir / "talmir.cfg");
  EXPECT_EQ(runTalmir({"exit"}, dir.path).exitCode, 16);
}

TEST(Startup, BatchLogFrame) {
  TempDir dir;
  writeFile(dir / "TALMIR.CFG", baseConfig(dir));
  auto r = runTalmir({"MACRO", "nightly"}, dir.path);
  auto lines = readLines(dir / "talmir.log");
  ASSERT_GE(lines.size(), 4u) << r.out;
  for (const auto& line : lines) EXPECT_TRUE(isLogLine(line)) << line;
  auto texts = logTexts(dir / "talmir.log");
  EXPECT_EQ(texts[0], "- BEGIN: (batch_mode)");
  EXPECT_EQ(texts[1], "- Begin (batch_mode)");
  EXPECT_EQ(texts[2], "- CMDLINE = MACRO nightly ");
  EXPECT_EQ(texts[3], "- Macro nightly not found");
  EXPECT_EQ(texts.back(), "- End (rc = 1)");
}

TEST(Startup, ConfigurationThroughEnvironment) {
  TempDir dir;
  writeFile(dir / "etc/talmir.cfg", baseConfig(dir));
  writeFile(dir / "work/.keep", "");
  auto r = runTalmir({"exit", "0"}, dir / "work", {{"TALMIR", dir / "etc"}});
  EXPECT_EQ(r.out, "");  // nothing for cron to mail
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fileExists(dir / "talmir.log")) << r.err;
}

TEST(Startup, ConfigurationErrors) {
  struct Case {
    const char* line;
    int exitCode;
    const char* shown;
    const char* message;
  } cases[] = {
      {"domain 1-6 fidonet outbound", 10, "1-6 fidonet outbound|",
       "Error in configuration file, missing parameter"},
      {"ScreenMode 50", 10, "ScreenMode", "Error in configuration file, missing parameter"},
      {"Remap a", 10, "Remap", "Error in configuration file, missing parameter"},
      {"PipeName a,b,1", 10, "PipeName", "Error in configuration file, missing parameter"},
      {"Macro nightly", 10, "Macro", "Error in configuration file, missing parameter"},
      {"trigger /tmp/x.sem", 10, "trigger", "Error in configuration file, missing parameter"},
      {"archiver zoo zoo a %s", 17, "archiver", "Unknown or unsupported archiver"},
      {"unarchiver zip", 17, "unarchiver", "Unknown or unsupported archiver"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    writeFile(dir / "talmir.cfg", baseConfig(dir) + c.line + "\n");
    auto r = runTalmir({"exit"}, dir.path);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.line;
    EXPECT_EQ(r.out, "") << c.line;
    EXPECT_EQ(r.err, std::string("Config error in line 4: ") + c.shown + ": " + c.message + "\n") << c.line;
    auto texts = logTexts(dir / "talmir.log");
    ASSERT_EQ(texts.size(), 1u) << c.line;
    EXPECT_EQ(texts[0], "- End (rc = " + std::to_string(c.exitCode) + ")");
  }
}

TEST(Startup, ConfigurationErrorBeforeLogFileIsKnown) {
  TempDir dir;
  writeFile(dir / "talmir.cfg", "ScreenMode 50\nlogfile " + dir.path + "talmir.log\n");
  auto r = runTalmir({"exit"}, dir.path);
  EXPECT_EQ(r.exitCode, 10);
  EXPECT_FALSE(fileExists(dir / "talmir.log"));
}

TEST(Startup, HistoryPathLogLines) {
  TempDir dir;
  writeFile(dir / "afile", "x");
  struct Case {
    std::string setting;
    const char* logged;
  } cases[] = {
      {"Historypath " + dir.path + "nowhere", "- HistoryPath does not exist, setting to default"},
      {"Historypath " + dir.path + "afile", "- Bad value for HistoryPath (is a file)"},
  };
  for (const auto& c : cases) {
    writeFile(dir / "talmir.cfg", baseConfig(dir) + c.setting + "\n");
    std::remove((dir / "talmir.log").c_str());
    runTalmir({"exit"}, dir.path);
    auto texts = logTexts(dir / "talmir.log");
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[1], c.logged);
  }
}

// Help needs no configuration and writes no log, even where one is configured.
TEST(Startup, HelpAndVersionNeedNothing) {
  TempDir dir;
  writeFile(dir / "talmir.cfg", baseConfig(dir));
  for (const char* word : {"--help", "-h", "help", "HELP"}) {
    auto r = runTalmir({word}, dir.path);
    EXPECT_EQ(r.exitCode, 0) << word;
    EXPECT_NE(r.out.find("talmir macro NAME"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  READRESS pattern... address"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TALMIR.CFG"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2:450/16 takes the node and its points, 2:450/16.0 the node alone"), std::string::npos)
        << r.out;
    // Every code of the result table, as the program has it.
    for (const auto& entry : talmir::core::resultCodeTable()) {
      char line[160];
      std::snprintf(line, sizeof line, "  %3d  %s\n", entry.code, entry.message);
      EXPECT_NE(r.out.find(line), std::string::npos) << line;
    }
  }
  auto version = runTalmir({"--version"}, dir.path);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("TALMIR 1.", 0), 0u) << version.out;
  EXPECT_FALSE(fileExists(dir / "talmir.log"));
}

// Unknown keywords are logged once at the start of a batch run; the run goes on.
TEST(Startup, UnknownKeywordIsLoggedWithItsLine) {
  TempDir dir;
  writeFile(dir / "talmir.cfg", baseConfig(dir) + "outbund /x\n");
  auto r = runTalmir({"exit", "0"}, dir.path);
  EXPECT_EQ(r.exitCode, 0);
  auto texts = logTexts(dir / "talmir.log");
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[1], "- Unknown keyword in line 4: outbund /x");
  // A warning for cron too, as the log has it; nothing on standard output.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(stripLogTime(r.err), "- Unknown keyword in line 4: outbund /x\n");
}

// An outbound that is not there is named, on standard error for cron as in the
// log, instead of the run looking like one with nothing to do.
TEST(Startup, MissingOutboundIsNamed) {
  TempDir dir;
  writeFile(dir / "talmir.cfg", "outbound " + dir.path + "outb\nlogfile " + dir.path + "talmir.log\nadress 2:450/100\n");
  auto r = runTalmir({"exit", "0"}, dir.path);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(stripLogTime(r.err), "- Outbound " + dir.path + "outb does not exist\n");
  const auto texts = logTexts(dir / "talmir.log");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "- Outbound " + dir.path + "outb does not exist"), texts.end());
}
