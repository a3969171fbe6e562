#include "history/history_writer.h"

#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "ftn/address.h"
#include "history/history_file.h"
#include "platform/clock.h"
#include "platform/file_lock.h"
#include "platform/sync.h"

namespace talmir::history {

namespace {

struct Writer {
  std::mutex mutex;  // the kept records, the thread and the log state
  std::deque<SessionRecord> pending;
  std::thread thread;
  bool stopping = false;
  bool waitLogged = false;  // once per wait, not once per record
  platform::EventSemaphore wake;
};

Writer writer;

// Under the mutex.
void noteWait(const std::string& path, platform::LockedOpen result) {
  if (writer.waitLogged) return;
  writer.waitLogged = true;
  core::logProblem(result == platform::LockedOpen::LOCKED
                     ? "-The history file " + path + " is held by another process: sessions are kept until it is free"
                     : "-Cannot write to the history file " + path + ": sessions are kept, trying again");
}

// One update of the file with the records; the result of the open when it
// failed. Synced before the lock goes: a session counts as recorded only once
// a power cut cannot take it back.
platform::LockedOpen writeRecords(const std::string& path, std::span<const SessionRecord> records, unsigned waitMs) {
  platform::FileHandle file;
  platform::LockedOpen opened =
      platform::openLocked(file, path, true, true, platform::LockKind::EXCLUSIVE, waitMs);
  if (opened != platform::LockedOpen::OPENED) return opened;
  return appendToOpenHistory(file, records) && platform::syncFile(file) ? platform::LockedOpen::OPENED
                                                                        : platform::LockedOpen::FAILED;
}

// Writes what is kept, oldest first, whenever the file can be had.
void runWriter() {
  for (;;) {
    std::vector<SessionRecord> batch;
    {
      std::lock_guard lock(writer.mutex);
      if (writer.stopping) return;
      batch.assign(writer.pending.begin(), writer.pending.end());
    }
    if (batch.empty()) {
      if (platform::waitEventSem(writer.wake, HISTORY_RETRY_MS)) platform::resetEventSem(writer.wake);
      continue;
    }
    std::string path = historyFilePath();
    platform::LockedOpen result = writeRecords(path, batch, HISTORY_RETRY_MS);
    std::lock_guard lock(writer.mutex);
    if (result != platform::LockedOpen::OPENED) {
      noteWait(path, result);
      continue;  // the open waited already
    }
    writer.pending.erase(writer.pending.begin(), writer.pending.begin() + static_cast<ptrdiff_t>(batch.size()));
    if (writer.waitLogged && writer.pending.empty()) {
      core::writeLog("+The history file " + path + " is free again: the sessions kept are written");
      writer.waitLogged = false;
    }
  }
}

// Under the mutex.
void keep(const SessionRecord& record) {
  writer.pending.push_back(record);
  if (!writer.thread.joinable()) {
    writer.stopping = false;
    writer.thread = platform::startThread("history writer", runWriter, true);
  }
  platform::postEventSem(writer.wake);
}

}  // namespace

bool appendHistoryRecord(SessionRecord record, uint16_t lineNumber) {
  platform::LocalDateTime now = platform::programDateTime();
  record.lineNumber = lineNumber;
  record.yearAndWeekday = packYearAndWeekday(now.year, now.weekday);
  std::lock_guard lock(writer.mutex);
  // Behind records already kept, so that the file keeps the order of the ends.
  if (!writer.pending.empty()) {
    keep(record);
    return false;
  }
  std::string path = historyFilePath();
  platform::LockedOpen result = writeRecords(path, std::span(&record, 1), 0);
  if (result == platform::LockedOpen::OPENED) return true;
  noteWait(path, result);
  keep(record);
  return false;
}

size_t pendingHistoryRecords() {
  std::lock_guard lock(writer.mutex);
  return writer.pending.size();
}

void finishHistoryWrites(int waitMs) {
  uint32_t start = platform::millisecondCounter();
  if (size_t kept = pendingHistoryRecords())
    core::logProblem("-Waiting for the history file to write " + std::to_string(kept) + " sessions kept");
  while (pendingHistoryRecords() && platform::millisecondCounter() - start < static_cast<uint32_t>(waitMs))
    platform::sleepMs(50);
  std::thread thread;
  std::deque<SessionRecord> left;
  {
    std::lock_guard lock(writer.mutex);
    writer.stopping = true;
    thread = std::move(writer.thread);
    left.swap(writer.pending);
    writer.waitLogged = false;
  }
  platform::postEventSem(writer.wake);
  platform::joinThread(thread);
  for (const auto& r : left)
    core::logProblem("-Session not written to the history file " + historyFilePath() + ": " + r.timeStamp + " " +
                   ((r.flags & SESSION_FLAG_OUTGOING) ? "to " : "from ") + ftn::formatAddress(r.address));
}

}  // namespace talmir::history
