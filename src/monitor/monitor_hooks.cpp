#include "monitor/monitor_hooks.h"

#include <chrono>

#include "core/app_state.h"

namespace talmir::monitor {

MonitorHooks monitorHooks;

int64_t monitorNow() {
  if (monitorHooks.nowSeconds) return monitorHooks.nowSeconds();
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool monitorMayDraw() {
  if (core::appState.keyInProgress) return false;
  return !(monitorHooks.screenHidden && monitorHooks.screenHidden());
}

}  // namespace talmir::monitor
