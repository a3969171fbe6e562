// One reader thread per mailer line: connects to the line's status pipe,
// hands every status line on, reconnects whenever the mailer goes away, and
// stops within a poll time-out when asked. A reader waits only on its own
// pipe; it never blocks the main loop or another line.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace talmir::monitor {

constexpr size_t PIPE_MESSAGE_MAX = 256;  // a status line is cut there
constexpr int PIPE_POLL_MS = 100;         // how soon a reader sees the stop
constexpr int PIPE_RETRY_MS = 500;        // between attempts while the pipe is missing

using LineFeed = std::function<void(std::string_view text, size_t lineIndex)>;

// Starts a reader for every configured line, handing each status line to
// `feed` (handlePipeLine when empty). Does nothing while readers run.
void startPipeReaders(LineFeed feed = {});
// Stops every reader and waits for it to end.
void stopPipeReaders();
bool pipeReadersRunning();

}  // namespace talmir::monitor
