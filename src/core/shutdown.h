// The one way the program ends. Subsystems that own threads, queues or the
// screen register their teardown here as they start; shutdown runs the steps
// that were registered, in a fixed order, then ends the process.
#pragma once

#include <functional>
#include <string_view>

namespace talmir::core {

struct ShutdownSteps {
  // Finishes a change a fatal error broke off and removes this process's busy flags.
  std::function<void()> releaseBusyFlags;
  std::function<void()> stopPipeReaders;
  std::function<void()> stopOutboundWatcher;
  std::function<void()> stopInputThread;
  std::function<void()> stopScheduler;
  std::function<void()> closeSemaphoresAndQueues;
  std::function<void()> restoreScreenContents;  // auto mode only
  std::function<void()> releaseTables;
  std::function<void()> restoreScreenMode;
};

extern ShutdownSteps shutdownSteps;

// `finalText` is printed on standard output once the terminal is given back,
// so that a message of the last moment is not lost with the full screen.
[[noreturn]] void shutdown(int exitCode, std::string_view finalText = {});

}  // namespace talmir::core
