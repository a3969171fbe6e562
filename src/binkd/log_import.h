// binkd's log into the history file: every session that ended after the
// position recorded beside the history file becomes one record, and the
// position moves on, all under the history file's lock. The batch command
// and the interactive follower both go through here, so whichever reads
// first records a session and the other skips it. Reading starts at the
// first line of the oldest session that was still running last time, so a
// session is always seen from its beginning, also across a rotation.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "binkd/line_converter.h"
#include "binkd/log_position.h"
#include "monitor/line_entry.h"
#include "platform/clock.h"

namespace talmir::binkd {

// A session still open this far (in bytes of log) behind the end of the
// log will not end any more: binkd died under it.
constexpr uint64_t RESUME_SPAN_MAX = 8u << 20;
// New records equal to one of the last records of the file (a reading that
// recorded them, then could not move the position on) are not added again.
constexpr size_t TAIL_COMPARED = 32;

struct ImportSetup {
  std::string logPath;
  std::string historyPath;
  std::vector<uint16_t> lineNumbers;  // of the mailer lines, in the order sessions take them
  platform::LocalDateTime now;        // sessions get the latest year that is not after it
};

// One file of the log as it was read: the current one, and earlier ones
// while a running session began in them. Positions count through all of
// them, each file starting where the one before it ended.
struct ChainFile {
  LogIdentity identity;
  uint64_t base = 0;
  uint64_t length = 0;  // bytes of it read
  std::string path;     // where it was found last (it may have moved since)
};

// What a reader keeps from one reading to the next: a follower goes on
// from here as long as no one else moved the position meanwhile.
struct ImportRun {
  bool ready = false;
  LogPosition position;  // as this run last wrote or found it
  std::vector<ChainFile> chain;
  uint64_t readTo = 0;      // the next byte to read
  uint64_t recordedTo = 0;  // sessions that ended before this are in the history
  std::string lastStamp;    // of the last line read
  LineConverter converter;
  std::map<uint32_t, monitor::LiveState> sessions;  // by pid
};

enum class ImportResult {
  OK,
  NO_LOG,            // the log cannot be opened
  HISTORY_FAILED,    // the history file cannot be opened, locked or written
  POSITION_DAMAGED,  // the position file is not one this program wrote
  POSITION_NOT_WRITTEN,
};

struct ImportReport {
  ImportResult result = ImportResult::OK;
  size_t recorded = 0;
  std::vector<std::string> notes;  // for the log, each with its log kind
};

ImportReport importBinkdLog(ImportRun& run, const ImportSetup& setup);

// The year of a session that ended at `end` (the latest that does not put it
// after `now`) and its day of the week, as the history record keeps them.
uint16_t sessionYearAndWeekday(const LogTime& end, const platform::LocalDateTime& now);

}  // namespace talmir::binkd
