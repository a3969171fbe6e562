// The program entry: run mode, state, configuration, then batch or auto mode.
#pragma once

#include <string>
#include <vector>

namespace talmir::core {

[[noreturn]] void startProgram(int argc, char** argv);

// "-CMDLINE = " and every argument followed by one blank, cut to fit the log.
std::string commandLineLogText(const std::vector<std::string>& arguments);

// The outbound's parent directory: cut after the "/" before its last component.
std::string outboundParentOf(const std::string& outboundDir);

// The history file path for a configured history directory; logs what it replaced.
std::string historyFilePath(const std::string& configured, const std::string& startDirectory);

}  // namespace talmir::core
