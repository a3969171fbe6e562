// File transfers inside a session: a transfer line announces a file with its
// size ("ZSEND/32 C:\OUT\00F40005.PKT (2048), 1 min."), and a completion
// line counts it into the session as mail (packets and day-of-week bundles)
// or as a file, with the size it was announced with.
#pragma once

#include <cstdint>
#include <string_view>

#include "monitor/line_entry.h"

namespace talmir::monitor {

// `text` is the status text, `phraseLength` the length of its start phrase.
void startSend(LiveState& state, std::string_view text);
void startReceive(LiveState& state, std::string_view text, size_t phraseLength);
void completeSend(LiveState& state);
void completeReceive(LiveState& state);

// TRANSFER_MAIL or TRANSFER_FILE for the three characters that start four
// before the "(" at `open`.
uint16_t transferKindAt(std::string_view text, size_t open);

// The leading decimal number of `text` after blanks; no digits give 0, more
// than 32 bits give the largest value.
uint32_t readUnsigned32(std::string_view text);

}  // namespace talmir::monitor
