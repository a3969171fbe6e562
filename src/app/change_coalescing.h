// When the outbound watcher hands the changes it gathered to the main loop:
// once the notices pause for QUIET_MS, and at the latest COALESCE_MS after
// the first of them. A lone change shows at once, whenever the last update
// was; a burst (the mailer's session, a CHANGE over every node) gives one
// update per COALESCE_MS.
#pragma once

#include <cstdint>

namespace talmir::app {

constexpr uint32_t COALESCE_MS = 100;
constexpr uint32_t QUIET_MS = 10;

struct ChangeCoalescing {
  bool pending = false;
  uint32_t firstAt = 0;  // millisecond counter of the first notice waiting
  uint32_t lastAt = 0;
};

void noteChangesArrived(ChangeCoalescing& c, uint32_t now);
// Milliseconds until the waiting changes are due (0: now); -1 when none wait.
int msUntilChangesDue(const ChangeCoalescing& c, uint32_t now);
void noteChangesHandedOver(ChangeCoalescing& c);

}  // namespace talmir::app
