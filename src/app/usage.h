// What the command line asks that needs no configuration: the usage text and
// the version.
#pragma once

#include <string>
#include <vector>

namespace talmir::app {

enum class InfoRequest { NONE, HELP, VERSION };

// --help, -h or help (any case) as the first argument asks for the usage
// text, --version for the version; anything else is a run mode.
InfoRequest infoRequestOf(const std::vector<std::string>& arguments);

// The run modes, the batch commands, where the configuration is looked for
// and the exit codes, from the tables that define them.
std::string usageText();
std::string versionLine();

}  // namespace talmir::app
