// A line's session moved on by one event. An idle line takes only the
// events that begin a session; a line in a session takes every other one.
#pragma once

#include <cstdint>
#include <optional>

#include "history/session_record.h"
#include "monitor/line_entry.h"
#include "monitor/session_event.h"

namespace talmir::monitor {

struct SessionChange {
  bool changed = false;                         // the event applied
  std::optional<history::SessionRecord> ended;  // the record of a session that ended
};

// `now` is the calendar time in seconds. The record of an ended session has
// every field but lineNumber and yearAndWeekday, which its line and its
// writer add.
SessionChange applyEvent(LiveState& state, const LineEvent& event, int64_t now);

}  // namespace talmir::monitor
