// The clock the interactive pieces measure their idle time-outs with; tests
// put in a clock of their own so that a 20-second time-out passes at once.
#pragma once

#include <cstdint>
#include <functional>

namespace talmir::ui {

// Time waiting for a key or mouse event after which a box closes, as a
// cancel; 0 for never (the idleclose setting). Menus, lists, timed dialogs
// and one-line fields take the first, viewers and editors the second.
uint32_t idleCloseMs();
uint32_t viewerIdleCloseMs();

// Milliseconds of the clock in use (the platform's counter unless replaced).
uint32_t idleNowMs();
// True when more than limitMs have passed since `since`; never for a limit of 0.
inline bool idleLongerThan(uint32_t since, uint32_t limitMs) {
  return limitMs != 0 && idleNowMs() - since > limitMs;
}
// An empty function puts the platform's counter back.
void setIdleClock(std::function<uint32_t()> nowMs);

}  // namespace talmir::ui
