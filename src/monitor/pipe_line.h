// Where every status line of a mailer line goes, whichever source it comes
// from (the line's pipe reader, or any other feed on any thread): parsed into
// the line's session when history is on, then shown in the pipe view.
#pragma once

#include <cstddef>
#include <string_view>

namespace talmir::monitor {

// `text` is one status line, normally ended by a line feed. An index without
// a configured line is ignored.
void handlePipeLine(std::string_view text, size_t lineIndex);

}  // namespace talmir::monitor
