// The mailer's transfer lines: "ZSEND/32 C:\OUT\00F40005.PKT (2048), 1 min."
// announces a file with its size. Only a line that holds a ",", has "min."
// among its last 10 characters and holds a "(" is one; the file's extension
// is read just before the first "(", its size just after it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "monitor/session_event.h"

namespace talmir::monitor {

// `text` is the status text, `phraseLength` the length of its start phrase.
// A sent file's name follows the last "> " of the line, or else its last
// "\"; a received file's follows the phrase; either runs up to the blanks
// before the "(", and is empty when there is none.
std::optional<TransferBegun> parseTransferLine(std::string_view text, Direction direction,
                                               size_t phraseLength);

}  // namespace talmir::monitor
