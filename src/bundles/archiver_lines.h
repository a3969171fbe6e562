// The command lines that run an archiver on a bundle. Every path in them is
// shell-quoted; the work directory too, whose name holds "$$$".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bundles/archivers.h"

namespace talmir::bundles {

// Names every packet in the work directory, in any case; the "./" keeps a
// name that begins with "-" from being read as an option.
constexpr const char* PACKET_GLOB = "./*.[pP][kK][tT]";

// `pattern` with each "%s" replaced by the next value, as given; values left
// over (a command with fewer "%s") are appended, each after a blank.
std::string fillCommand(std::string_view pattern, const std::vector<std::string>& values);

// Run in the work directory: "cd '<work>' && " and the command.
std::string unpackLine(const ArchiverDef& archiver, const std::string& bundlePath,
                       const std::string& workDir);
std::string packLine(const ArchiverDef& archiver, const std::string& newBundlePath,
                     const std::string& workDir);

}  // namespace talmir::bundles
