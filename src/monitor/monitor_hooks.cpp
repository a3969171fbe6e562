#include "monitor/monitor_hooks.h"

#include <chrono>

namespace talmir::monitor {

MonitorHooks monitorHooks;

int64_t monitorNow() {
  if (monitorHooks.nowSeconds) return monitorHooks.nowSeconds();
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace talmir::monitor
