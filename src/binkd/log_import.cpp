#include "binkd/log_import.h"

#include <algorithm>
#include <chrono>

#include "binkd/log_reader.h"
#include "history/history_file.h"
#include "history/history_format.h"
#include "monitor/session_update.h"

namespace talmir::binkd {

namespace {

// The reading in progress: where records go, and from where on a session
// that ends is a new one.
struct Reading {
  ImportRun& run;
  const ImportSetup& setup;
  std::vector<history::SessionRecord>& records;
  std::vector<std::string>& notes;
  std::optional<ChangeTime> lastReading;  // when the position was written last
};

void applyEvent(Reading& r, const BinkdEvent& event, uint64_t at) {
  auto& state = r.run.sessions[event.pid];
  monitor::SessionChange change = monitor::applyEvent(state, event.event, 0);
  if (change.ended && at >= r.run.recordedTo) {
    history::SessionRecord record = *change.ended;
    record.lineNumber = event.slot < r.setup.lineNumbers.size() ? r.setup.lineNumbers[event.slot] : 0;
    auto end = parseStamp(event.event.stamp);
    record.yearAndWeekday = sessionYearAndWeekday(end.value_or(LogTime{}), r.setup.now);
    r.records.push_back(record);
  }
  if (state.sessionState == monitor::SESSION_IDLE) r.run.sessions.erase(event.pid);
}

void applyEvents(Reading& r, const std::vector<BinkdEvent>& events, uint64_t at) {
  for (const auto& event : events) applyEvent(r, event, at);
}

void feedLine(Reading& r, std::string_view line, uint64_t at) {
  static thread_local std::vector<BinkdEvent> events;
  events.clear();
  if (auto split = splitLogLine(line)) r.run.lastStamp = std::string(split->stamp);
  convertLine(r.run.converter, line, at, events);
  applyEvents(r, events, at);
}

void startFresh(ImportRun& run, const LogIdentity& current) {
  run.chain = {ChainFile{current, 0, 0, {}}};
  run.readTo = run.recordedTo = 0;
}

// A run that starts from the position found beside the history file.
void startRun(ImportRun& run, const LogPosition* stored, const ImportSetup& setup, const LogIdentity& current,
              std::vector<std::string>& notes) {
  run = ImportRun{};
  resetConverter(run.converter, setup.lineNumbers.size());
  if (!stored) return startFresh(run, current);
  const LogPoint& resume = stored->resume;
  const LogPoint& done = stored->done;
  run.chain = {ChainFile{done.file, 0, done.offset, {}}};
  run.readTo = run.recordedTo = done.offset;
  run.lastStamp = stored->doneStamp;
  if (resume.file == done.file) {
    run.readTo = std::min(resume.offset, done.offset);
    return;
  }
  LogSource earlier;
  uint64_t size = 0;
  if (openLogNamed(earlier, setup.logPath, resume.file) && sourceSize(earlier, size) && size >= resume.offset) {
    run.chain = {ChainFile{resume.file, 0, size, earlier.path}, ChainFile{done.file, size, done.offset, {}}};
    run.readTo = resume.offset;
    run.recordedTo = size + done.offset;
    return;
  }
  notes.push_back("-Sessions running at the last reading" +
                  (stored->resumeStamp.empty() ? std::string() : " (since " + stored->resumeStamp + ")") +
                  " began in an earlier binkd log that is gone: they are not recorded");
}

size_t chainIndexOf(const ImportRun& run, uint64_t at) {
  size_t index = 0;
  for (size_t i = 0; i < run.chain.size(); ++i)
    if (run.chain[i].base <= at) index = i;
  return index;
}

// Opens a file of the chain: where it was found last, or wherever it is now.
bool openChainFile(const Reading& r, ChainFile& chained, LogSource& file) {
  if (!chained.path.empty() && openLogSource(file, chained.path) && isSameLog(file, chained.identity))
    return true;
  if (!openLogNamed(file, r.setup.logPath, chained.identity)) return false;
  chained.path = file.path;
  return true;
}

std::string firstStampOf(const std::string& path) {
  LogSource file;
  std::string stamp;
  if (!openLogSource(file, path)) return stamp;
  readLogLines(file, 0, LOG_READ_BLOCK, false, [&](std::string_view line, uint64_t) {
    auto split = splitLogLine(line);
    if (split && stamp.empty()) stamp = std::string(split->stamp);
  });
  return stamp;
}

// The file that became the log after a rotated one (at `from`, or gone): a
// later rotated file, else the log itself. A rotated file that cannot be
// read is said and passed over.
ChainFile successor(Reading& r, const std::optional<std::string>& from, uint64_t base,
                    const LogIdentity& currentId) {
  std::optional<std::string> next;
  if (from)
    next = nextRotatedLog(r.setup.logPath, *from);
  else if (r.lastReading)
    next = firstRotatedLogSince(r.setup.logPath, *r.lastReading);
  while (next) {
    LogSource file;
    LogIdentity id;
    uint64_t size = 0;
    if (openLogSource(file, *next) && identifyLog(file, id, size)) return ChainFile{id, base, 0, *next};
    r.notes.push_back("-Cannot read the rotated binkd log " + *next + ": sessions in it are not recorded");
    next = nextRotatedLog(r.setup.logPath, *next);
  }
  return ChainFile{currentId, base, 0, r.setup.logPath};
}

void noteGone(Reading& r, const ChainFile& next) {
  std::string from = r.run.lastStamp.empty() ? "the last reading" : r.run.lastStamp;
  std::string to = firstStampOf(next.path);
  r.notes.push_back("-A binkd log read before is gone: sessions that ended between " + from + " and " +
                    (to.empty() ? "the first line of " : to + ", the first line of ") + next.path +
                    ", are not recorded");
}

// Reads every file of the chain from where the run stands to the end of the
// current log; a file that is no longer the current one gets the file that
// followed it as the log: a later rotated one (binkd.2.gz, then binkd.1), or
// the current log.
void readChain(Reading& r, LogSource& current, const LogIdentity& currentId, uint64_t currentSize) {
  ImportRun& run = r.run;
  for (size_t i = chainIndexOf(run, run.readTo); i < run.chain.size(); ++i) {
    const uint64_t base = run.chain[i].base;
    const bool last = i + 1 == run.chain.size();
    const bool isCurrent =
        last && isSameLog(current, run.chain[i].identity) && currentSize >= run.readTo - base;
    LogSource earlier;
    LogSource* file = &current;
    if (!isCurrent) file = openChainFile(r, run.chain[i], earlier) ? &earlier : nullptr;
    // A rotated file is read to its end, which may be known only once reached.
    uint64_t size = isCurrent ? currentSize : UINT64_MAX;
    // An earlier file ends where the next one was counted to begin.
    if (!last) size = std::min(size, run.chain[i + 1].base - base);
    if (file && run.readTo - base < size) {
      uint64_t next = readLogLines(*file, run.readTo - base, size, !isCurrent,
                                   [&](std::string_view line, uint64_t at) { feedLine(r, line, base + at); });
      run.chain[i].length = next;
    }
    run.readTo = std::max(run.readTo, base + run.chain[i].length);
    if (isCurrent) {
      run.chain[i].identity = currentId;
      return;
    }
    if (!last) {
      if (!file) r.notes.push_back("-An earlier binkd log is gone: sessions written to it are not recorded");
      continue;
    }
    ChainFile next = successor(r, file ? std::optional(file->path) : std::nullopt,
                               base + run.chain[i].length, currentId);
    if (!file) noteGone(r, next);
    run.chain.push_back(std::move(next));
  }
}

// Sessions that began too far back will see no end: binkd died under them.
void giveUpStale(Reading& r) {
  std::vector<uint32_t> stale;
  for (const auto& session : r.run.converter.sessions)
    if (session.beginAt + RESUME_SPAN_MAX < r.run.readTo) stale.push_back(session.pid);
  std::vector<BinkdEvent> events;
  for (uint32_t pid : stale) {
    r.notes.push_back("-binkd session [" + std::to_string(pid) + "] never ended; given up");
    abandonSession(r.run.converter, pid, events);
  }
  applyEvents(r, events, r.run.readTo);
}

LogPoint pointAt(const ImportRun& run, uint64_t at) {
  const ChainFile& file = run.chain[chainIndexOf(run, at)];
  return LogPoint{file.identity, at - file.base};
}

// The files before the one the oldest running session began in are done with.
LogPosition positionOf(ImportRun& run, const std::string& logPath) {
  uint64_t resume = run.readTo;
  for (const auto& session : run.converter.sessions) resume = std::min(resume, session.beginAt);
  size_t keepFrom = chainIndexOf(run, resume);
  run.chain.erase(run.chain.begin(), run.chain.begin() + static_cast<ptrdiff_t>(keepFrom));
  std::string resumeStamp = run.lastStamp;
  for (const auto& session : run.converter.sessions)
    if (session.beginAt == resume) resumeStamp = session.beginStamp;
  return LogPosition{logPath, pointAt(run, resume), pointAt(run, run.readTo), resumeStamp, run.lastStamp};
}

bool sameSession(history::SessionRecord a, const history::SessionRecord& b) {
  a.yearAndWeekday = b.yearAndWeekday;
  return a == b;
}

void dropRecorded(const platform::FileHandle& history, std::vector<history::SessionRecord>& records) {
  auto tail = history::lastRecords(history, records.size() + TAIL_COMPARED);
  std::erase_if(records, [&](const history::SessionRecord& record) {
    return std::any_of(tail.begin(), tail.end(), [&](const auto& old) { return sameSession(record, old); });
  });
}

// The files one reading holds: the log, the history file with its lock, and
// the position found beside it.
struct OpenFiles {
  LogSource current;
  platform::FileHandle history;
  LogIdentity currentId;
  uint64_t currentSize = 0;
  std::string positionPath;
  LogPosition stored;
  bool known = false;  // a position in this log was found
  std::optional<ChangeTime> written;  // when the position was written
};

ImportResult openFiles(const ImportSetup& setup, OpenFiles& f) {
  if (!openLogSource(f.current, setup.logPath) ||
      !identifyLog(f.current, f.currentId, f.currentSize))
    return ImportResult::NO_LOG;
  if (history::openHistoryForUpdate(f.history, setup.historyPath) != platform::LockedOpen::OPENED)
    return ImportResult::HISTORY_FAILED;
  f.positionPath = positionFilePath(setup.historyPath);
  f.written = changeTimeOf(f.positionPath);
  PositionRead found = readPosition(f.positionPath, f.stored);
  if (found == PositionRead::DAMAGED) return ImportResult::POSITION_DAMAGED;
  f.known = found == PositionRead::FOUND && f.stored.logPath == setup.logPath;
  return ImportResult::OK;
}

// The records, then the position: a crash between the two leaves records
// that the next reading finds again and does not add twice. The records are
// on the disk before the position is: a power cut must not keep a position
// past sessions it lost.
ImportResult commit(OpenFiles& f, std::vector<history::SessionRecord>& records, const LogPosition& position,
                    size_t& recorded) {
  dropRecorded(f.history, records);
  uint64_t historySize = 0;
  bool created = platform::fileSize(f.history, historySize) && historySize == 0;
  // A history file made for its lock gets its header even without records.
  if ((!records.empty() || created) &&
      (!history::appendToOpenHistory(f.history, records) || !platform::syncFile(f.history)))
    return ImportResult::HISTORY_FAILED;
  recorded = records.size();
  if ((!f.known || !(position == f.stored)) && !writePosition(f.positionPath, position))
    return ImportResult::POSITION_NOT_WRITTEN;
  return ImportResult::OK;
}

}  // namespace

ImportReport importBinkdLog(ImportRun& run, const ImportSetup& setup) {
  ImportReport report;
  OpenFiles files;
  report.result = openFiles(setup, files);
  if (report.result != ImportResult::OK) return report;
  if (!run.ready || !files.known || !(files.stored == run.position))
    startRun(run, files.known ? &files.stored : nullptr, setup, files.currentId, report.notes);
  std::vector<history::SessionRecord> records;
  Reading reading{run, setup, records, report.notes, files.written};
  readChain(reading, files.current, files.currentId, files.currentSize);
  giveUpStale(reading);
  LogPosition position = positionOf(run, setup.logPath);
  report.result = commit(files, records, position, report.recorded);
  // Only a run that both files agree with goes on from where it stands.
  run.ready = report.result == ImportResult::OK;
  run.position = position;
  run.recordedTo = run.readTo;
  return report;
}

uint16_t sessionYearAndWeekday(const LogTime& end, const platform::LocalDateTime& now) {
  using namespace std::chrono;
  int year = now.year;
  // A date after tomorrow lies in the year before (tomorrow: clocks of two zones).
  if (end.month > now.month || (end.month == now.month && end.day > now.day + 1)) --year;
  year_month_day date{std::chrono::year{year}, month{static_cast<unsigned>(end.month)},
                      day{static_cast<unsigned>(end.day)}};
  if (!date.ok()) return history::packYearAndWeekday(year, now.weekday);
  return history::packYearAndWeekday(year, static_cast<int>(weekday{sys_days{date}}.c_encoding()));
}

}  // namespace talmir::binkd
