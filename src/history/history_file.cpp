#include "history/history_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "config/settings.h"
#include "platform/file_lock.h"
#include "platform/files.h"

namespace talmir::history {

namespace {

void countRecords(HistoryContents& out) {
  out.count = 0;
  out.header = HistoryHeader{};
  if (!out.hasHeader()) return;
  out.header = decodeHeader(out.bytes.get());
  uint64_t present = (out.size - HISTORY_HEADER_BYTES) / SESSION_RECORD_BYTES;
  out.count = static_cast<size_t>(std::min(present, out.header.total()));
}

}  // namespace

void parseHistory(std::string_view bytes, HistoryContents& out) {
  out.bytes.reset(new char[bytes.size()]);
  out.size = bytes.size();
  std::memcpy(out.bytes.get(), bytes.data(), bytes.size());
  countRecords(out);
}

void readOpenHistory(const platform::FileHandle& file, HistoryContents& out) {
  uint64_t size = 0;
  out.size = 0;
  char raw[HISTORY_HEADER_BYTES];
  size_t got = 0;
  if (platform::fileSize(file, size) && platform::readAt(file, 0, raw, sizeof raw, got) && got == sizeof raw)
    // Nothing behind the counted records is read.
    size = std::min(size, HISTORY_HEADER_BYTES + decodeHeader(raw).total() * SESSION_RECORD_BYTES);
  out.bytes.reset(new char[size]);  // left uninitialised: the read fills it
  (void)platform::readAt(file, 0, out.bytes.get(), size, out.size);
  countRecords(out);
}

namespace {

HistoryAccess openForReading(platform::FileHandle& file, const std::string& path) {
  switch (platform::openLocked(file, path, false, false, platform::LockKind::SHARED, HISTORY_LOCK_WAIT_MS)) {
    case platform::LockedOpen::OPENED:
      return HISTORY_OK;
    case platform::LockedOpen::MISSING:
      return HISTORY_MISSING;
    default:
      return HISTORY_FAILED;
  }
}

// About a megabyte a block: large enough that reading costs what cat costs.
constexpr size_t RECORDS_PER_BLOCK = 12483;

}  // namespace

HistoryAccess readHistoryFile(const std::string& path, HistoryContents& out) {
  platform::FileHandle file;
  HistoryAccess access = openForReading(file, path);
  if (access == HISTORY_OK) readOpenHistory(file, out);
  return access;
}

void visitOpenHistory(const platform::FileHandle& file, const RecordBlockVisitor& visit) {
  char raw[HISTORY_HEADER_BYTES];
  size_t got = 0;
  uint64_t size = 0;
  if (!platform::fileSize(file, size) || size < HISTORY_HEADER_BYTES ||
      !platform::readAt(file, 0, raw, sizeof raw, got) || got != sizeof raw)
    return;
  uint64_t present = (size - HISTORY_HEADER_BYTES) / SESSION_RECORD_BYTES;
  uint64_t left = std::min(present, decodeHeader(raw).total());
  std::unique_ptr<char[]> block(new char[RECORDS_PER_BLOCK * SESSION_RECORD_BYTES]);
  uint64_t offset = HISTORY_HEADER_BYTES;
  while (left > 0) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(left, RECORDS_PER_BLOCK));
    if (!platform::readAt(file, offset, block.get(), want * SESSION_RECORD_BYTES, got)) return;
    size_t whole = got / SESSION_RECORD_BYTES;
    if (whole > 0) visit(block.get(), whole);
    if (whole < want) return;  // the file ended sooner than its size said
    left -= whole;
    offset += whole * SESSION_RECORD_BYTES;
  }
}

HistoryAccess visitHistoryFile(const std::string& path, const RecordBlockVisitor& visit) {
  platform::FileHandle file;
  HistoryAccess access = openForReading(file, path);
  if (access == HISTORY_OK) visitOpenHistory(file, visit);
  return access;
}

namespace {

HistoryHeader headerToExtend(const platform::FileHandle& file, uint64_t size, uint64_t& slot) {
  char raw[HISTORY_HEADER_BYTES];
  size_t got = 0;
  slot = 0;
  if (size < HISTORY_HEADER_BYTES || !platform::readAt(file, 0, raw, sizeof raw, got) || got != sizeof raw)
    return newHistoryHeader();  // a new file, or less than a header: nothing to keep
  HistoryHeader header = decodeHeader(raw);
  // After the last counted record that is present: a torn or uncounted tail is overwritten.
  slot = std::min((size - HISTORY_HEADER_BYTES) / SESSION_RECORD_BYTES, header.total());
  return header;
}

}  // namespace

platform::LockedOpen openHistoryForUpdate(platform::FileHandle& file, const std::string& path) {
  return platform::openLocked(file, path, true, true, platform::LockKind::EXCLUSIVE, HISTORY_LOCK_WAIT_MS);
}

bool appendToOpenHistory(const platform::FileHandle& file, std::span<const SessionRecord> records) {
  uint64_t size = 0, slot = 0;
  if (!platform::fileSize(file, size)) return false;
  HistoryHeader header = headerToExtend(file, size, slot);
  std::string data(records.size() * SESSION_RECORD_BYTES, '\0');
  for (size_t i = 0; i < records.size(); ++i) {
    encodeRecord(records[i], data.data() + i * SESSION_RECORD_BYTES);
    ++(records[i].flags & SESSION_FLAG_OUTGOING ? header.outgoingCount : header.incomingCount);
  }
  char raw[HISTORY_HEADER_BYTES];
  encodeHeader(header, raw);
  // The records first: the header counts them only once they are there.
  return platform::writeAt(file, HISTORY_HEADER_BYTES + slot * SESSION_RECORD_BYTES, data.data(),
                           data.size()) &&
         platform::writeAt(file, 0, raw, sizeof raw);
}

bool appendSessionRecords(const std::string& path, std::span<const SessionRecord> records) {
  platform::FileHandle file;
  if (openHistoryForUpdate(file, path) != platform::LockedOpen::OPENED) return false;
  return appendToOpenHistory(file, records);
}

std::vector<SessionRecord> lastRecords(const platform::FileHandle& file, size_t count) {
  uint64_t size = 0, present = 0;
  if (!platform::fileSize(file, size)) return {};
  (void)headerToExtend(file, size, present);
  uint64_t first = present - std::min<uint64_t>(present, count);
  std::string data((present - first) * SESSION_RECORD_BYTES, '\0');
  size_t got = 0;
  if (!platform::readAt(file, HISTORY_HEADER_BYTES + first * SESSION_RECORD_BYTES, data.data(), data.size(),
                        got))
    return {};
  std::vector<SessionRecord> records;
  for (size_t at = 0; at + SESSION_RECORD_BYTES <= got; at += SESSION_RECORD_BYTES)
    records.push_back(decodeRecord(data.data() + at));
  return records;
}

std::string historyFilePath() { return platform::resolvePath(config::settings.historyPath); }

}  // namespace talmir::history
