// What the monitor needs from above: where finished sessions go, how to have
// the activity window refreshed, and the clock. The application sets them at
// start. The monitor knows nothing of the screen.
#pragma once

#include <cstdint>
#include <functional>

#include "history/session_record.h"
#include "monitor/line_entry.h"

namespace talmir::monitor {

struct MonitorHooks {
  // A session of `line` has ended with `record`; unset, the record is dropped.
  std::function<void(const LineEntry& line, const history::SessionRecord& record)> sessionEnded;
  // A line's session state changed, on the thread that fed the line; the
  // activity window may be refreshed.
  std::function<void()> lineChanged;
  // Calendar time in seconds; unset, the system clock.
  std::function<int64_t()> nowSeconds;
};

extern MonitorHooks monitorHooks;

int64_t monitorNow();

}  // namespace talmir::monitor
