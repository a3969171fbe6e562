#include "binkd/log_import.h"

#include <algorithm>
#include <chrono>

#include "binkd/log_reader.h"
#include "history/history_file.h"
#include "history/history_format.h"
#include "monitor/session_parser.h"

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

void applyEvent(Reading& r, const StatusEvent& event, uint64_t at) {
  auto& state = r.run.sessions[event.pid];
  monitor::ParseOutcome outcome = monitor::parseStatusLine(state, event.line, 0);
  if (outcome.ended && at >= r.run.recordedTo) {
    history::SessionRecord record = *outcome.ended;
    record.lineNumber = event.slot < r.setup.lineNumbers.size() ? r.setup.lineNumbers[event.slot] : 0;
    auto end = parseStamp(std::string_view(event.line).substr(STAMP_AT, STAMP_LENGTH));
    record.yearAndWeekday = sessionYearAndWeekday(end.value_or(LogTime{}), r.setup.now);
    r.records.push_back(record);
  }
  if (state.sessionState == monitor::SESSION_IDLE) r.run.sessions.erase(event.pid);
}

void applyEvents(Reading& r, const std::vector<StatusEvent>& events, uint64_t at) {
  for (const auto& event : events) applyEvent(r, event, at);
}

void feedLine(Reading& r, std::string_view line, uint64_t at) {
  static thread_local std::vector<StatusEvent> events;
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
  std::vector<StatusEvent> events;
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

bool openCurrentLog(const std::string& path, platform::FileHandle& file, LogIdentity& id, uint64_t& size) {
  return platform::openFile(file, path, platform::OpenMode::READ) && identifyLog(file, id, size);
}

}  // namespace

ImportReport importBinkdLog(ImportRun& run, const ImportSetup& setup) {
  ImportReport report;
  platform::FileHandle history, current;
  LogIdentity currentId;
  uint64_t currentSize = 0;
  if (!openCurrentLog(setup.logPath, current, currentId, currentSize)) {
    report.result = ImportResult::NO_LOG;
    return report;
  }
  if (history::openHistoryForUpdate(history, setup.historyPath) != platform::LockedOpen::OPENED) {
    report.result = ImportResult::HISTORY_FAILED;
    return report;
  }
  const std::string positionPath = positionFilePath(setup.historyPath);
  LogPosition stored;
  PositionRead found = readPosition(positionPath, stored);
  if (found == PositionRead::DAMAGED) {
    report.result = ImportResult::POSITION_DAMAGED;
    return report;
  }
  bool known = found == PositionRead::FOUND && stored.logPath == setup.logPath;
  if (!run.ready || !known || !(stored == run.position))
    startRun(run, known ? &stored : nullptr, setup, currentId, report.notes);
  std::vector<history::SessionRecord> records;
  Reading reading{run, setup, records, report.notes};
  readChain(reading, current, currentId, currentSize);
  giveUpStale(reading);
  LogPosition position = positionOf(run, setup.logPath);
  run.ready = false;  // until both files agree with the run again
  dropRecorded(history, records);
  uint64_t historySize = 0;
  bool created = platform::fileSize(history, historySize) && historySize == 0;
  // A history file made for its lock gets its header even without records.
  if ((!records.empty() || created) && !history::appendToOpenHistory(history, records)) {
    report.result = ImportResult::HISTORY_FAILED;
    return report;
  }
  report.recorded = records.size();
  if ((!known || !(position == stored)) && !writePosition(positionPath, position)) {
    report.result = ImportResult::POSITION_NOT_WRITTEN;
    return report;
  }
  run.position = position;
  run.recordedTo = run.readTo;
  run.ready = true;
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
