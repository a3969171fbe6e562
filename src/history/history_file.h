// Reading the history file and appending sessions to it. Every access holds
// an advisory lock on the file for its whole length (shared to read,
// exclusive to change), also against other processes, and waits for a held
// lock at most HISTORY_LOCK_WAIT_MS.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_format.h"
#include "history/session_record.h"
#include "platform/file_handle.h"
#include "platform/file_lock.h"

namespace talmir::history {

constexpr unsigned HISTORY_LOCK_WAIT_MS = 5000;

// The file as read: its bytes and how many records of them count.
struct HistoryContents {
  HistoryHeader header;
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
  // Whole records present, at most as many as the header counts.
  size_t count = 0;

  bool hasHeader() const { return size >= HISTORY_HEADER_BYTES; }
  const char* rawRecord(size_t i) const {
    return bytes.get() + HISTORY_HEADER_BYTES + i * SESSION_RECORD_BYTES;
  }
  SessionRecord record(size_t i) const { return decodeRecord(rawRecord(i)); }
};

// A copy of a file's bytes. A file shorter than its header holds no records;
// counts beyond the records present are not believed.
void parseHistory(std::string_view bytes, HistoryContents& out);
// The whole of an open history file; a read that fails part of the way keeps
// what came before it.
void readOpenHistory(const platform::FileHandle& file, HistoryContents& out);

enum HistoryAccess {
  HISTORY_OK,
  HISTORY_MISSING,  // no file, or no directory for it
  HISTORY_FAILED,   // any other failure, a lock held too long included
};

HistoryAccess readHistoryFile(const std::string& path, HistoryContents& out);

// Records handed over a block at a time, oldest first: `count` records of
// SESSION_RECORD_BYTES each at `records`, valid during the call only.
using RecordBlockVisitor = std::function<void(const char* records, size_t count)>;

// Reads the file in blocks under its shared lock, with memory that does not
// grow with the file, and hands every counted record that is present to
// `visit`: a torn record at the end and anything behind the counted records
// are left out, as readHistoryFile leaves them. A read that fails part of
// the way ends the walk with what came before it.
HistoryAccess visitHistoryFile(const std::string& path, const RecordBlockVisitor& visit);
// The same on a file already open (and locked).
void visitOpenHistory(const platform::FileHandle& file, const RecordBlockVisitor& visit);

// Appends the records with their fields as given, in one locked update;
// a missing file is created with a new header. False: nothing was added.
bool appendSessionRecords(const std::string& path, std::span<const SessionRecord> records);

// For an update of several steps: the file (created when missing) with its
// exclusive lock, held until the handle is closed.
platform::LockedOpen openHistoryForUpdate(platform::FileHandle& file, const std::string& path);
// Appends to a file opened by openHistoryForUpdate.
bool appendToOpenHistory(const platform::FileHandle& file, std::span<const SessionRecord> records);
// Up to `count` of the counted records at the end of an open file, oldest first.
std::vector<SessionRecord> lastRecords(const platform::FileHandle& file, size_t count);

// The history file of the configuration (its name found ignoring case).
std::string historyFilePath();

}  // namespace talmir::history
