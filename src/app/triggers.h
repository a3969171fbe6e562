// Triggers: files whose appearance runs a command line (main loop, periodic work).
#pragma once

#include <vector>

namespace talmir::app {

struct TriggerState {
  // One per configured trigger: its file could not be deleted, so it fired
  // once and waits until the file is gone before it fires again.
  std::vector<bool> waitingForRemoval;
};

extern TriggerState triggerState;

// Fires every trigger whose file exists: the file is deleted, then the
// command runs with the event origin, framed by two log lines.
void runTriggers();
// True when runTriggers would fire one now.
bool triggerDue();

}  // namespace talmir::app
