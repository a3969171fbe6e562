// Where the activity of a mailer line goes, whichever source it comes from
// (the line's pipe reader, binkd's log, on any thread): applied to the
// line's session when history is on, then shown by the line display.
#pragma once

#include <cstddef>
#include <string_view>

#include "monitor/session_event.h"

namespace talmir::monitor {

// `text` is one status line, normally ended by a line feed; it is parsed,
// and shown as it came. An index without a configured line is ignored.
void handlePipeLine(std::string_view text, size_t lineIndex);

// An event of a source that reports events; it is shown as a status line
// tagged with `source`.
void handleLineEvent(const LineEvent& event, std::string_view source, size_t lineIndex);

// What shows a status line after it was applied: the pipe view, which sets
// itself once the screen gives it rows. Unset, lines are only applied.
using LineDisplay = void (*)(std::string_view text, size_t lineIndex);
void setLineDisplay(LineDisplay display);

}  // namespace talmir::monitor
