// The commands that only show (talmir LIST, HISTORY, STATS): their words,
// their arguments, and running them on what the program has read.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "history/session_filter.h"
#include "report/output_format.h"
#include "report/session_report.h"

namespace talmir::report {

enum class ShellCommand { LIST, HISTORY, STATS };

struct ShellCommandInfo {
  const char* word;
  ShellCommand id;
  const char* parameters;  // as the usage text shows them
  const char* summary;
};

std::span<const ShellCommandInfo> shellCommandTable();
// The word of a shell command in any case; null when it is none.
const ShellCommandInfo* findShellCommand(const std::string& word);

struct ShellRequest {
  ShellCommand command = ShellCommand::LIST;
  OutputFormat format = OutputFormat::TEXT;
  std::vector<std::string> patterns;  // LIST's nodes
  history::SessionFilter filter;      // HISTORY and STATS
  GroupBy by = GroupBy::NODE;
};

// The words after the command word; false with `error` set when one is not
// understood.
bool parseShellRequest(ShellCommand command, const std::vector<std::string>& words, ShellRequest& request,
                       std::string& error);

}  // namespace talmir::report
