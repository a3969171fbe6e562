// What the monitor needs from above: where finished sessions go, whether the
// screen may be drawn on, how to have the activity window refreshed, and the
// clock. The application sets them at start.
#pragma once

#include <cstdint>
#include <functional>

#include "history/session_record.h"
#include "monitor/line_entry.h"

namespace talmir::monitor {

struct MonitorHooks {
  // A session of `line` has ended with `record`; unset, the record is dropped.
  std::function<void(const LineEntry& line, const history::SessionRecord& record)> sessionEnded;
  // True while something covers the whole screen (blanking): nothing of the
  // monitor is drawn then.
  std::function<bool()> screenHidden;
  // A line's session state changed; the activity window may be refreshed.
  std::function<void()> lineChanged;
  // Calendar time in seconds; unset, the system clock.
  std::function<int64_t()> nowSeconds;
};

extern MonitorHooks monitorHooks;

int64_t monitorNow();
// Neither a key being handled nor a hidden screen keeps the monitor from drawing.
bool monitorMayDraw();

}  // namespace talmir::monitor
