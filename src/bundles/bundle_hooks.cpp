#include "bundles/bundle_hooks.h"

#include "platform/process.h"

namespace talmir::bundles {

BundleHooks bundleHooks;

int runWaitedLine(const std::string& line) {
  return bundleHooks.runWaited ? bundleHooks.runWaited(line) : platform::CHILD_NOT_STARTED;
}

}  // namespace talmir::bundles
