#include "bundles/archiver_lines.h"

#include "core/text.h"

namespace talmir::bundles {

std::string fillCommand(std::string_view pattern, const std::vector<std::string>& values) {
  std::string line;
  size_t next = 0;
  size_t pos = 0;
  for (size_t found; (found = pattern.find("%s", pos)) != std::string_view::npos; pos = found + 2) {
    line.append(pattern.substr(pos, found - pos));
    if (next < values.size()) line += values[next++];
  }
  line.append(pattern.substr(pos));
  for (; next < values.size(); ++next) line += " " + values[next];
  return line;
}

namespace {

std::string inWorkDirectory(const std::string& workDir, const std::string& command) {
  return "cd " + core::shellQuote(workDir) + " && " + command;
}

}  // namespace

std::string unpackLine(const ArchiverDef& archiver, const std::string& bundlePath,
                       const std::string& workDir) {
  return inWorkDirectory(workDir, fillCommand(archiver.unpackCommand, {core::shellQuote(bundlePath)}));
}

std::string packLine(const ArchiverDef& archiver, const std::string& newBundlePath,
                     const std::string& workDir) {
  return inWorkDirectory(workDir,
                         fillCommand(archiver.packCommand, {core::shellQuote(newBundlePath), PACKET_GLOB}));
}

}  // namespace talmir::bundles
