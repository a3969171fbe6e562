// The main queue. One thread draws: the main thread. Every other thread (the
// log written on any thread, the pipe readers, binkd's log follower, the
// scheduler) posts what happened here instead of drawing, and the main loop
// applies it, in the order posted. A menu, list or dialog that runs in the
// main loop's stead drains the same queue on every pass, so nothing waits
// long and nothing is dropped while it is open. The input thread only reads
// the keyboard and hands keys over (ui/input_thread.h).
//
// Lock order, for the whole program: a lock on the left may be held while
// one on its right is taken, never the other way round.
//   - a mailer line's feed lock > its live lock, or the log's lock (a session
//     that ends is logged) (monitor/line_entry.h);
//   - the log's lock > the open log file's lock (core/log.cpp, platform/files.cpp);
//   - the schedule table's lock > a schedule queue's lock (scheduler/);
//   - the console's start-and-end lock > the terminal thread's task lock >
//     the console's lock (terminal/console_*).
// The main queue's lock, event semaphores and FIFOs (platform/sync.h), the
// scheduler's clock lock and the outbound watcher's hand-over lock come last:
// nothing is taken while one is held.
// The queue's lock is not held while an item is applied. Appliers take only
// the console's lock (inside each console call), a line's live lock and the
// log's, so a drain is safe wherever the drawing thread writes to the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace talmir::ui {

// One thing that happened, for the drawing thread to apply.
struct Posted {
  // Runs on the drawing thread with the item. A plain function: an item
  // carries data, not state captured from the thread that posted it.
  void (*apply)(const Posted& item) = nullptr;
  std::string text;  // a log line, a status line, the clock's text
  uint8_t colour = 0;
  size_t line = 0;  // the mailer line a status line belongs to
};

// Any thread: queues the item and wakes the main loop, whose periodic work
// follows every wake-up; an item without `apply` only wakes it (a tick of the
// scheduler, a change in the outbound).
void post(Posted item);
// On the drawing thread the item is applied at once, after everything posted
// before it; on any other thread it is posted.
void postOrApply(Posted item);
// Drawing thread: applies every item waiting now, oldest first, and returns
// how many. What they post meanwhile waits for the next drain; a drain from
// inside an item does nothing.
size_t drainPosted();
size_t postedWaiting();
// Forgets every waiting item (a new console in tests).
void discardPosted();

// What may not wait while a box is open (due schedules, triggers): set by
// the application, run by every menu, list and dialog pass after its drain.
// It answers true when it did something that took time.
using BoxWork = bool (*)();
void setBoxWork(BoxWork work);
// Drawing thread, in a box's pass: drains the queue, then runs the box work
// unless it is running already (a box it opens does not run it again).
// True when the work did something: that time was no idle time of the box.
bool keepUpInBox();

}  // namespace talmir::ui
