// A recorded session's lines from binkd's log, for the statistics' session
// log: binkd writes the lines of parallel sessions into one log, so the
// excerpt is the lines of the session's process, from the line that began it
// (its time stamp and direction) to its "done" line with the record's
// address. Rotated logs beside it are searched when the log has not got it.
#pragma once

#include <string>
#include <vector>

#include "history/session_log.h"
#include "history/session_record.h"

namespace talmir::binkd {

constexpr size_t EXCERPT_CANDIDATES_MAX = 16;  // sessions that began in the same second

history::LogExcerpt readBinkdExcerpt(const std::string& logPath, const history::SessionRecord& record,
                                     std::vector<std::string>& lines);

}  // namespace talmir::binkd
