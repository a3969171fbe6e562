// Where every status line of a mailer line goes, whichever source it comes
// from (the line's pipe reader, or any other feed on any thread): parsed into
// the line's session when history is on, then shown by the line display.
#pragma once

#include <cstddef>
#include <string_view>

namespace talmir::monitor {

// `text` is one status line, normally ended by a line feed. An index without
// a configured line is ignored.
void handlePipeLine(std::string_view text, size_t lineIndex);

// What shows a status line after it was parsed: the pipe view, which sets
// itself once the screen gives it rows. Unset, lines are only parsed.
using LineDisplay = void (*)(std::string_view text, size_t lineIndex);
void setLineDisplay(LineDisplay display);

}  // namespace talmir::monitor
