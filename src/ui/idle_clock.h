// The clock the interactive pieces measure their idle time-outs with; tests
// put in a clock of their own so that a 20-second time-out passes at once.
#pragma once

#include <cstdint>
#include <functional>

namespace talmir::ui {

// Time without a key or mouse event after which a selector or a timed dialog
// gives up, as a cancel.
constexpr uint32_t IDLE_TIMEOUT_MS = 20000;

// Milliseconds of the clock in use (the platform's counter unless replaced).
uint32_t idleNowMs();
// An empty function puts the platform's counter back.
void setIdleClock(std::function<uint32_t()> nowMs);

}  // namespace talmir::ui
