#include "core/shutdown.h"

#include <cstdio>
#include <cstdlib>

#include "core/app_state.h"
#include "core/log.h"
#include "platform/exit_guard.h"

namespace talmir::core {

ShutdownSteps shutdownSteps;

namespace {

void run(std::function<void()>& step) {
  if (step) {
    auto action = std::move(step);
    step = nullptr;  // each step runs once, even if shutdown is re-entered
    action();
  }
}

}  // namespace

void shutdown(int exitCode, std::string_view finalText) {
  run(shutdownSteps.releaseBusyFlags);
  platform::removeGuardedPaths();
  run(shutdownSteps.stopPipeReaders);
  run(shutdownSteps.stopOutboundWatcher);
  run(shutdownSteps.stopInputThread);
  run(shutdownSteps.stopScheduler);
  run(shutdownSteps.closeSemaphoresAndQueues);
  char text[40];
  std::snprintf(text, sizeof text, "-End (rc = %d)", exitCode);
  writeLog(text);
  if (appState.autoMode) run(shutdownSteps.restoreScreenContents);
  run(shutdownSteps.releaseTables);
  run(shutdownSteps.restoreScreenMode);
  if (!finalText.empty()) std::fwrite(finalText.data(), 1, finalText.size(), stdout);
  std::fflush(stdout);
  std::exit(exitCode);
}

}  // namespace talmir::core
