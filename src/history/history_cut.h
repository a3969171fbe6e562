// History maintenance: keeping the sessions of the last so many days or the
// last so many sessions, the file rewritten beside itself and renamed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "history/cut_mode.h"
#include "platform/clock.h"

namespace talmir::history {

struct CutResult {
  int code = 0;        // a ResultCode: RC_OK, or RC_FILE_PROBLEM when missing, locked or not rewritten
  bool cut = false;    // the file was rewritten
  size_t records = 0;  // records read from the old file
  size_t kept = 0;     // records in the new one
};

// The day key of the cut-off date: "%04d%02d%02d".
std::string cutoffKey(const platform::LocalDateTime& date);
// The day key of a record: its year, the month of its time stamp (13 when
// the letters name no month) and the time stamp's first two characters.
std::string recordDayKey(const char* rawRecord);

// Cuts the file at `path`; nowSeconds is the calendar time the days count back from.
CutResult cutHistoryFile(const std::string& path, HistoryCutMode mode, unsigned amount, int64_t nowSeconds);

// HCUT on the configured history file: logs what it did; a missing, locked
// or unwritable file is fatal error 7.
void cutHistory(HistoryCutMode mode, unsigned amount);

}  // namespace talmir::history
