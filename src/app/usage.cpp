#include "app/usage.h"

#include <cstdio>

#include "commands/batch_parsing.h"
#include "config/config_reader.h"
#include "core/result_codes.h"
#include "core/text.h"
#include "core/version.h"
#include "report/shell_commands.h"

namespace talmir::app {

namespace {

std::string formatted(const char* format, const char* a, const char* b, const char* c) {
  char line[200];
  std::snprintf(line, sizeof line, format, a, b, c);
  return line;
}

std::string commandLines() {
  std::string text;
  for (const auto& command : commands::batchCommandTable())
    text += formatted("  %-8s %-21s %s\n", command.word, command.parameters, command.summary);
  return text;
}

std::string shellCommandLines() {
  std::string text;
  for (const auto& command : report::shellCommandTable())
    text += formatted("  %-8s %s\n           %s\n", command.word, command.parameters, command.summary);
  return text;
}

std::string exitCodeLines() {
  std::string text;
  for (const auto& entry : core::resultCodeTable()) {
    char line[160];
    std::snprintf(line, sizeof line, "  %3d  %s\n", entry.code, entry.message);
    text += line;
  }
  return text;
}

}  // namespace

InfoRequest infoRequestOf(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return InfoRequest::NONE;
  const std::string& first = arguments[0];
  if (first == "--help" || first == "-h" || core::equalsIgnoringCase(first, "help")) return InfoRequest::HELP;
  if (first == "--version") return InfoRequest::VERSION;
  return InfoRequest::NONE;
}

std::string versionLine() { return "TALMIR " + core::versionText() + "\n"; }

std::string usageText() {
  std::string text = "TALMIR " + core::versionText() +
                     ", outbound manager for binkd and other BinkleyTerm-style mailers\n\n"
                     "Usage:\n"
                     "  talmir                   full screen: the nodes with mail, menus, keys, mouse\n"
                     "  talmir COMMAND [ARG...]  batch mode: run one command, log it, end\n"
                     "  talmir macro NAME        batch mode: run the macro NAME of the configuration\n"
                     "  talmir --verbose COMMAND ...  every log line on standard error as well\n"
                     "A batch run prints nothing when all went well; its errors and warnings go to\n"
                     "standard error, one line each, as the log has them.\n"
                     "  talmir --help            this text (also -h and help)\n"
                     "  talmir --version         the version\n\n"
                     "Batch commands (any case; a pattern is an address that may hold *, 2:450/*;\n"
                     "2:450/16 takes the node and its points, 2:450/16.0 the node alone):\n";
  text += commandLines();
  text +=
      "\nCommands that only show (nothing is changed, no busy flag taken; DATE is YYYY-MM-DD\n"
      "or YYYY-MM; a node's pattern takes its points too):\n";
  text += shellCommandLines();
  text += std::string("\nConfiguration: ") + config::CONFIG_FILE_NAME +
          " (name in any case) in the current directory,\n"
          "otherwise in the directory named by the environment variable TALMIR.\n\n"
          "Exit codes:\n";
  text += exitCodeLines();
  text +=
      "  EXIT n ends with n, kept within 0-255.\n\n"
      "Manual pages: talmir(1), talmir.cfg(5), talmir-nlc(1).\n";
  return text;
}

}  // namespace talmir::app
