// What the bundle handling needs from the layers above it, set by the
// application at start.
#pragma once

#include <functional>
#include <string>

namespace talmir::bundles {

struct BundleHooks {
  // Runs a "SPAWN ..." line through the program's one executor of command
  // lines and answers the child's exit status.
  std::function<int(const std::string& line)> runWaited;
  // True when the overview panel has room for the archivers' lines; unset,
  // they go to the log file only.
  std::function<bool()> archiverLinesShown;
};

extern BundleHooks bundleHooks;

// The hook's answer; a failure when no executor was set.
int runWaitedLine(const std::string& line);

}  // namespace talmir::bundles
