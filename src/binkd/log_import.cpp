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
  convertLine(r.run.converter, line, at, events);
  applyEvents(r, events, at);
}

void startFresh(ImportRun& run, const LogIdentity& current) {
  run.chain = {ChainFile{current, 0, 0}};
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
  run.chain = {ChainFile{done.file, 0, done.offset}};
  run.readTo = run.recordedTo = done.offset;
  if (resume.file == done.file) {
    run.readTo = std::min(resume.offset, done.offset);
    return;
  }
  platform::FileHandle earlier;
  uint64_t size = 0;
  if (openLogNamed(earlier, setup.logPath, resume.file) && platform::fileSize(earlier, size) &&
      size >= resume.offset) {
    run.chain = {ChainFile{resume.file, 0, size}, ChainFile{done.file, size, done.offset}};
    run.readTo = resume.offset;
    run.recordedTo = size + done.offset;
    return;
  }
  notes.push_back("-Sessions running at the last reading began in an earlier binkd log that is gone");
}

size_t chainIndexOf(const ImportRun& run, uint64_t at) {
  size_t index = 0;
  for (size_t i = 0; i < run.chain.size(); ++i)
    if (run.chain[i].base <= at) index = i;
  return index;
}

// Reads every file of the chain from where the run stands to the end of the
// current log; a file that is no longer the current one gets the current
// one after it.
void readChain(Reading& r, const platform::FileHandle& current, const LogIdentity& currentId,
               uint64_t currentSize) {
  ImportRun& run = r.run;
  for (size_t i = chainIndexOf(run, run.readTo); i < run.chain.size(); ++i) {
    const uint64_t base = run.chain[i].base;
    const bool last = i + 1 == run.chain.size();
    const bool isCurrent =
        last && isSameLog(current, run.chain[i].identity) && currentSize >= run.readTo - base;
    platform::FileHandle earlier;
    const platform::FileHandle* file = &current;
    if (!isCurrent) file = openLogNamed(earlier, r.setup.logPath, run.chain[i].identity) ? &earlier : nullptr;
    if (!file)
      r.notes.push_back(
          "-An earlier binkd log is gone: sessions written to it after the last reading are lost");
    uint64_t size = isCurrent ? currentSize : 0;
    if (file && !isCurrent) (void)platform::fileSize(*file, size);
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
    if (last) run.chain.push_back(ChainFile{currentId, base + run.chain[i].length, 0});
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
  return LogPosition{logPath, pointAt(run, resume), pointAt(run, run.readTo)};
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
  platform::FileHandle current, history;
  LogIdentity currentId;
  uint64_t currentSize = 0;
  std::string positionPath;
  LogPosition stored;
  bool known = false;  // a position in this log was found
};

ImportResult openFiles(const ImportSetup& setup, OpenFiles& f) {
  if (!platform::openFile(f.current, setup.logPath, platform::OpenMode::READ) ||
      !identifyLog(f.current, f.currentId, f.currentSize))
    return ImportResult::NO_LOG;
  if (history::openHistoryForUpdate(f.history, setup.historyPath) != platform::LockedOpen::OPENED)
    return ImportResult::HISTORY_FAILED;
  f.positionPath = positionFilePath(setup.historyPath);
  PositionRead found = readPosition(f.positionPath, f.stored);
  if (found == PositionRead::DAMAGED) return ImportResult::POSITION_DAMAGED;
  f.known = found == PositionRead::FOUND && f.stored.logPath == setup.logPath;
  return ImportResult::OK;
}

// The records, then the position: a crash between the two leaves records
// that the next reading finds again and does not add twice.
ImportResult commit(OpenFiles& f, std::vector<history::SessionRecord>& records, const LogPosition& position,
                    size_t& recorded) {
  dropRecorded(f.history, records);
  uint64_t historySize = 0;
  bool created = platform::fileSize(f.history, historySize) && historySize == 0;
  // A history file made for its lock gets its header even without records.
  if ((!records.empty() || created) && !history::appendToOpenHistory(f.history, records))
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
  Reading reading{run, setup, records, report.notes};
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
