// The one way the program ends. Subsystems that own threads, queues or the
// screen register their teardown here as they start; shutdown runs the steps
// that were registered, in a fixed order, then ends the process.
#pragma once

#include <functional>

namespace talmir::core {

struct ShutdownSteps {
  std::function<void()> stopPipeReaders;
  std::function<void()> stopInputThread;
  std::function<void()> stopScheduler;
  std::function<void()> closeSemaphoresAndQueues;
  std::function<void()> restoreScreenContents;  // auto mode only
  std::function<void()> releaseTables;
  std::function<void()> restoreScreenMode;
};

extern ShutdownSteps shutdownSteps;

[[noreturn]] void shutdown(int exitCode);

}  // namespace talmir::core
