// Process-wide run state, set up at start and read everywhere.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace talmir::core {

enum CommandOrigin : int {
  ORIGIN_INTERACTIVE = 0,
  ORIGIN_EVENT = 1,
  ORIGIN_BATCH = 2,
};

struct AppState {
  bool autoMode = false;
  bool batchMode = false;
  bool verbose = false;
  uint32_t instanceId = 0;
  std::string startDirectory;   // current directory at start, closing "/"
  std::string configDirectory;  // $TALMIR with a closing "/", or empty
  bool configFromEnvironment = false;
  std::string outboundMask;
  std::string outboundParent;
  // One outbound-changed flag per CommandOrigin; set by commands, cleared by their reader.
  std::atomic<bool> outboundChanged[3] = {false, false, false};
};

extern AppState appState;

}  // namespace talmir::core
