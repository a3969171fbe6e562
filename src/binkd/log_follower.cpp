#include "binkd/log_follower.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "binkd/log_command.h"
#include "binkd/log_reader.h"
#include "core/log.h"
#include "monitor/pipe_line.h"
#include "platform/clock.h"
#include "platform/file_watch.h"
#include "platform/process_status.h"
#include "platform/sync.h"

namespace talmir::binkd {

namespace {

// What the screen is shown: the log as it grows, read on an open handle
// that keeps a renamed log readable to its end.
struct Display {
  platform::FileHandle file;
  platform::FileIdentity identity;
  uint64_t offset = 0;
  bool started = false;
  LineConverter converter;
};

struct Follower {
  std::thread thread;
  std::atomic<bool> stopping{false};
  platform::FileWatch watch;
  FollowerSetup setup;
  std::string lastProblem;
};

Follower follower;

// Hands the converted lines on; true when a session ended among them.
bool show(const std::vector<BinkdEvent>& events) {
  bool closed = false;
  for (const auto& event : events) {
    if (event.slot != NO_SLOT) follower.setup.feed(event.event, event.slot);
    closed = closed || event.closes;
  }
  return closed;
}

bool showLines(Display& d, bool takeUnfinished) {
  uint64_t size = 0;
  if (!platform::fileSize(d.file, size)) return false;
  std::vector<BinkdEvent> events;
  d.offset = readLogLines(d.file, d.offset, size, takeUnfinished, [&](std::string_view line, uint64_t at) {
    convertLine(d.converter, line, at, events);
  });
  return show(events);
}

// The first line that starts in the last DISPLAY_BACKLOG bytes.
uint64_t backlogStart(const platform::FileHandle& file) {
  uint64_t size = 0;
  if (!platform::fileSize(file, size) || size <= DISPLAY_BACKLOG) return 0;
  char block[DISPLAY_BACKLOG];
  size_t got = 0;
  uint64_t from = size - DISPLAY_BACKLOG;
  if (!platform::readAt(file, from, block, sizeof block, got)) return size;
  std::string_view data(block, got);
  size_t feed = data.find('\n');
  return feed == std::string_view::npos ? size : from + feed + 1;
}

bool openDisplay(Display& d) {
  const std::string& path = follower.setup.import.logPath;
  if (!platform::openFile(d.file, path, platform::OpenMode::READ)) return false;
  auto identity = platform::identityOf(d.file);
  if (!identity) {
    platform::closeFile(d.file);
    return false;
  }
  d.identity = *identity;
  d.offset = d.started ? 0 : backlogStart(d.file);
  d.started = true;
  return true;
}

// Reads what is new; true when a reading for the history is due (a session
// ended, or the log was emptied or replaced).
bool feedDisplay(Display& d) {
  bool due = false;
  if (!d.file.isOpen()) {
    bool wasStarted = d.started;
    if (!openDisplay(d)) return false;
    due = wasStarted;
  }
  uint64_t size = 0;
  if (platform::fileSize(d.file, size) && size < d.offset) {
    d.offset = 0;
    due = true;
  }
  due = showLines(d, false) || due;
  auto atPath = platform::identityAt(follower.setup.import.logPath);
  if (atPath && *atPath == d.identity) return due;
  // Renamed away or removed: its last lines, then the new log.
  showLines(d, true);
  platform::closeFile(d.file);
  if (openDisplay(d)) showLines(d, false);
  return true;
}

// Sessions whose binkd process is gone without its "done" line.
void endGoneSessions(Display& d) {
  std::vector<uint32_t> gone;
  for (const auto& session : d.converter.sessions)
    if (!platform::processRunning(session.pid)) gone.push_back(session.pid);
  if (gone.empty() || !d.file.isOpen()) return;
  showLines(d, false);  // the last lines it wrote before it went
  std::vector<BinkdEvent> events;
  for (uint32_t pid : gone) abandonSession(d.converter, pid, events);
  show(events);
}

// True when the reading went through.
bool recordSessions(ImportRun& run) {
  ImportSetup setup = follower.setup.import;
  setup.now = platform::localDateTime();
  ImportReport report = importBinkdLog(run, setup);
  for (const auto& note : report.notes) core::writeLog(note);
  std::string problem = importProblem(report, setup);
  // Said once, not at every look while it lasts.
  if (problem != follower.lastProblem && !problem.empty()) core::writeLog(problem);
  follower.lastProblem = problem;
  return problem.empty();
}

void follow() {
  Display display;
  resetConverter(display.converter, follower.setup.import.lineNumbers.size());
  ImportRun run;
  bool recordingDue = true;
  uint32_t lastCheck = platform::millisecondCounter();
  while (!follower.stopping) {
    recordingDue = feedDisplay(display) || recordingDue;
    if (recordingDue) recordingDue = !recordSessions(run);
    if (platform::millisecondCounter() - lastCheck >= static_cast<uint32_t>(follower.setup.processCheckMs)) {
      lastCheck = platform::millisecondCounter();
      endGoneSessions(display);
    }
    if (follower.stopping) break;
    platform::waitForFileChange(follower.watch, std::min(FOLLOW_POLL_MS, follower.setup.processCheckMs));
  }
}

}  // namespace

void startLogFollower(FollowerSetup setup) {
  if (follower.thread.joinable()) return;
  if (!setup.feed)
    setup.feed = [](const monitor::LineEvent& event, size_t slot) {
      monitor::handleLineEvent(event, STATUS_SOURCE, slot);
    };
  follower.setup = std::move(setup);
  follower.stopping = false;
  follower.lastProblem.clear();
  platform::openFileWatch(follower.watch, follower.setup.import.logPath);
  follower.thread = platform::startThread("binkd log", follow, true);
}

void stopLogFollower() {
  if (!follower.thread.joinable()) return;
  follower.stopping = true;
  platform::wakeFileWatch(follower.watch);
  platform::joinThread(follower.thread);
  platform::closeFileWatch(follower.watch);
}

bool logFollowerRunning() { return follower.thread.joinable(); }

}  // namespace talmir::binkd
