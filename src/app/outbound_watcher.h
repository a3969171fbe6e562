// Following the outbound as others change it: a thread waits for the
// system's notices about the directories the node list is made of and tells
// the main loop (change_coalescing.h says when); the main loop reads what
// changed, only that, and updates the list in place. Directories that
// cannot be watched are left to the forced rescan by timer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/change_coalescing.h"
#include <functional>

namespace talmir::app {

// Watches every followed directory and starts the thread, which calls `tell`
// when changes wait. Nothing happens in batch mode.
void startOutboundWatcher(std::function<void()> tell);
void stopOutboundWatcher();

// On the main loop, at every wake-up: applies the changes the thread has
// handed over (redrawing the list when it changed) and keeps the watches in
// step with the directories a scan found. True when the list was updated.
bool followOutboundChanges();

// For tests: this many notices about one directory in one gathering leave
// it unwatched until it is quiet, then read whole (0: the usual number).
void setFloodNotices(size_t notices);

// Directories the system refused to watch since the start.
int unwatchedDirectoryCount();

}  // namespace talmir::app
