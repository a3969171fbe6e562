// A session's excerpt from the mailer's log: from the line that began it
// (by its time stamp) through the line that ended it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "history/session_record.h"

namespace talmir::history {

constexpr size_t LOG_LINE_MAX = 255;
constexpr size_t EXCERPT_LINES_MAX = 255;

enum LogExcerpt {
  EXCERPT_FOUND,
  EXCERPT_NO_LOG,      // the log cannot be opened
  EXCERPT_NOT_IN_LOG,  // no line began the session
  EXCERPT_NO_END,      // no end within EXCERPT_LINES_MAX lines
};

// True for a line whose status text begins with one of the
// mailer's phrases that end or discard a session, ignoring case.
bool endsSessionInLog(std::string_view line);

using EndOfSession = std::function<bool(std::string_view line)>;

// The lines from the first whose 15 characters from offset 2 equal
// `timeStamp` through the first for which `isEnd` answers true; each cut at
// its first ";", CR or LF and to LOG_LINE_MAX characters.
LogExcerpt readSessionExcerpt(const std::string& logPath, const std::string& timeStamp,
                              std::vector<std::string>& lines, const EndOfSession& isEnd = endsSessionInLog);

// The log file of the configured line with this number; the first line's
// when none has it or the number is 0; "" without lines.
std::string logFileOfLine(uint16_t lineNumber);

// Where a record's excerpt comes from when the sessions are not those of a
// log per mailer line (binkd writes one log for all of them); unset, the
// line's log file is read.
struct SessionLogSource {
  std::function<LogExcerpt(const SessionRecord& record, std::vector<std::string>& lines)> readExcerpt;
};

extern SessionLogSource sessionLogSource;

// The record's excerpt from sessionLogSource when set, else from its line's log file.
LogExcerpt readRecordExcerpt(const SessionRecord& record, std::vector<std::string>& lines);

}  // namespace talmir::history
