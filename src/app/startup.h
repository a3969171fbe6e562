// The program entry: run mode, state, configuration, then batch or auto mode.
#pragma once

#include <string>
#include <vector>

namespace talmir::app {

[[noreturn]] void startProgram(int argc, char** argv);

// Reads the configuration file and hands its values to the subsystems that
// interpret them (own address, colours, archivers, mailer lines). False when
// there is no file; a configuration error does not return.
bool loadConfiguration();

// "-CMDLINE = " and every argument followed by one blank, cut to fit the log.
std::string commandLineLogText(const std::vector<std::string>& arguments);

// The outbound's parent directory: cut after the "/" before its last component.
std::string outboundParentOf(const std::string& outboundDir);

// The history file path for a configured history directory; logs what it replaced.
std::string historyFilePath(const std::string& configured, const std::string& startDirectory);

}  // namespace talmir::app
