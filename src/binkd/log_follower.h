// The interactive program beside binkd: one thread follows binkd's log as it
// is written (renamed away or emptied logs included), turns its lines into
// session events for the mailer lines (the pipe view and the activity window),
// and records every session that ends into the history through the same
// reading as the batch command. A session whose process is gone without a
// "done" line is taken off its line.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "binkd/log_import.h"
#include "monitor/session_event.h"

namespace talmir::binkd {

constexpr int FOLLOW_POLL_MS = 2000;         // looks again this often without a notice
constexpr int PROCESS_CHECK_MS = 5000;       // how often running sessions' processes are looked for
constexpr uint64_t DISPLAY_BACKLOG = 16384;  // of the log's end shown at start: a running session appears

using EventFeed = std::function<void(const monitor::LineEvent& event, size_t lineIndex)>;

struct FollowerSetup {
  ImportSetup import;  // its `now` is taken afresh for every reading
  EventFeed feed;      // monitor::handleLineEvent when empty
  int processCheckMs = PROCESS_CHECK_MS;
};

// Starts the thread; does nothing while one runs.
void startLogFollower(FollowerSetup setup);
// Stops it and waits for its end.
void stopLogFollower();
bool logFollowerRunning();

}  // namespace talmir::binkd
