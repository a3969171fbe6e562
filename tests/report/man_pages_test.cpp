// The manual pages: clean for mandoc's lint, and naming every batch command,
// every command that only shows, every exit code and every configuration
// keyword, taken from the tables the program itself runs on.
#include <gtest/gtest.h>

#include <regex>

#include "commands/batch_parsing.h"
#include "config/config_reader.h"
#include "core/result_codes.h"
#include "report/shell_commands.h"
#include "support/test_support.h"

namespace talmir::testing {
namespace {

std::string page(const std::string& name) {
  return readFile(std::string(TALMIR_SOURCE_DIR) + "/man/" + name);
}

// "Cm word" as a macro argument: ".It Cm word", ", Cm word", "Cm word ,".
bool namesCommand(const std::string& text, const std::string& word) {
  std::regex used("(^|[ \\n])Cm " + word + "( |$|\\n)");
  return std::regex_search(text, used);
}

TEST(ManPages, PassMandocLint) {
  for (const char* name : {"talmir.1", "talmir-nlc.1", "talmir.cfg.5"}) {
    RunResult r = runProgram("/usr/bin/mandoc",
                             {"-T", "lint", "-W", "warning", std::string(TALMIR_SOURCE_DIR) + "/man/" + name},
                             "/", {}, 60);
    EXPECT_EQ(r.exitCode, 0) << name << "\n" << r.out << r.err;
    EXPECT_EQ(r.out, "") << name;
  }
}

TEST(ManPages, TalmirNamesEveryCommandAndExitCode) {
  std::string text = page("talmir.1");
  for (const auto& command : commands::batchCommandTable())
    EXPECT_TRUE(namesCommand(text, command.word)) << command.word;
  for (const auto& command : report::shellCommandTable())
    EXPECT_TRUE(namesCommand(text, command.word)) << command.word;
  std::string status = text.substr(text.find(".Sh EXIT STATUS"));
  for (const auto& entry : core::resultCodeTable())
    EXPECT_NE(status.find("\n.It " + std::to_string(entry.code) + "\n"), std::string::npos) << entry.code;
}

TEST(ManPages, ConfigurationPageNamesEveryKeywordTheReaderKnows) {
  std::string text = page("talmir.cfg.5");
  auto keywords = config::keywordNames();
  ASSERT_GT(keywords.size(), 30u);
  for (const auto& keyword : keywords) EXPECT_TRUE(namesCommand(text, keyword)) << keyword;
}

}  // namespace
}  // namespace talmir::testing
