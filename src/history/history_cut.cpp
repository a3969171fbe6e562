#include "history/history_cut.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/log.h"
#include "core/result_codes.h"
#include "core/text.h"
#include "history/history_file.h"
#include "history/session_time.h"
#include "platform/file_lock.h"

namespace talmir::history {

namespace {

// Beyond this the cut-off lies before any date a record can carry.
constexpr int64_t DAYS_MAX = 1000000;

std::string tempPathBeside(const std::string& target) {
  size_t slash = target.find_last_of('/');
  return (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + HISTORY_TEMP_NAME;
}

// The text order of the two keys, letters compared ignoring case.
bool keyBefore(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
  });
}

bool keepRecord(const HistoryContents& old, size_t i, HistoryCutMode mode, unsigned amount,
                const std::string& cutoff) {
  if (mode == CUT_BY_SESSIONS) return i >= old.count - amount;
  return keyBefore(cutoff, recordDayKey(old.rawRecord(i)));
}

// The new file: the old revision text, the kept records in file order, and their counts.
std::string keptContents(const HistoryContents& old, HistoryCutMode mode, unsigned amount,
                         const std::string& cutoff, size_t& kept) {
  HistoryHeader header;
  header.revisionText = old.header.revisionText;
  std::string data(HISTORY_HEADER_BYTES, '\0');
  kept = 0;
  for (size_t i = 0; i < old.count; ++i) {
    if (!keepRecord(old, i, mode, amount, cutoff)) continue;
    data.append(old.rawRecord(i), SESSION_RECORD_BYTES);
    ++(recordFlags(old.rawRecord(i)) & SESSION_FLAG_INCOMING ? header.incomingCount : header.outgoingCount);
    ++kept;
  }
  encodeHeader(header, data.data());
  return data;
}

}  // namespace

std::string cutoffKey(const platform::LocalDateTime& date) {
  char key[40];
  std::snprintf(key, sizeof key, "%04d%02d%02d", date.year, date.month, date.day);
  return key;
}

std::string recordDayKey(const char* rawRecord) {
  SessionRecord r = decodeRecord(rawRecord);
  char key[40];
  std::snprintf(key, sizeof key, "%04d%02d", yearOf(r.yearAndWeekday), monthOfTimeStamp(r.timeStamp));
  // The day as the mailer wrote it, in two places.
  std::string day = r.timeStamp.substr(0, 2);
  return key + std::string(2 - day.size(), '0') + day;
}

CutResult cutHistoryFile(const std::string& path, HistoryCutMode mode, unsigned amount, int64_t nowSeconds) {
  CutResult result;
  platform::FileHandle file;
  if (platform::openLocked(file, path, false, false, platform::LockKind::EXCLUSIVE, HISTORY_LOCK_WAIT_MS) !=
      platform::LockedOpen::OPENED) {
    result.code = core::RC_FILE_PROBLEM;
    return result;
  }
  HistoryContents old;
  readOpenHistory(file, old);
  result.records = result.kept = old.count;
  if (!old.hasHeader()) return result;  // no header: nothing changes
  if (mode == CUT_BY_SESSIONS && old.count <= amount) return result;
  int64_t days = std::min<int64_t>(amount, DAYS_MAX);
  std::string cutoff = cutoffKey(platform::localDateTimeFromEpoch(nowSeconds - days * 86400));
  std::string data = keptContents(old, mode, amount, cutoff, result.kept);
  // Beside the real file, so that the rename stays on its file system; the
  // lock is held until the new file is in place.
  std::string target = platform::realPathOf(path);
  if (!platform::replaceFileWith(target, tempPathBeside(target), data)) {
    result.code = core::RC_FILE_PROBLEM;
    result.kept = old.count;
    return result;
  }
  result.cut = true;
  return result;
}

void cutHistory(HistoryCutMode mode, unsigned amount) {
  std::string path = historyFilePath();
  CutResult result = cutHistoryFile(path, mode, amount, platform::epochSeconds());
  if (result.code != core::RC_OK) {
    core::fatalError(result.code);
    return;
  }
  char text[300];
  if (result.cut)
    std::snprintf(text, sizeof text, "-HCUT: %zu of %zu sessions kept in %s", result.kept, result.records,
                  path.c_str());
  else
    std::snprintf(text, sizeof text, "-HCUT: %zu sessions in %s, nothing to cut", result.records,
                  path.c_str());
  core::writeLog(text);
}

}  // namespace talmir::history
