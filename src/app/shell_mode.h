// The commands that only show (LIST, HISTORY, STATS): the configuration is
// read, nothing is changed, no busy flag is taken, and standard output
// carries the listing alone; problems go to standard error.
#pragma once

#include <string>
#include <vector>

#include "report/shell_commands.h"

namespace talmir::app {

// `arguments`: the command word and what follows it. Ends the program with
// 0, RC_BAD_PARAMETER for arguments it does not understand,
// RC_FILE_NOT_EXIST without a configuration, RC_FILE_PROBLEM when the
// history cannot be read or the output not written.
[[noreturn]] void runShellMode(const report::ShellCommandInfo& command,
                               const std::vector<std::string>& arguments);

}  // namespace talmir::app
