// One line of binkd's log: "<mark> DD Mon HH:MM:SS [pid] text", the mark one
// of "+", "-", "?", "!" or a blank, every line of a session carrying the pid
// of the process that runs it. Anything else is no line of binkd's. binkd
// puts its mark and time where the mailer's status lines have theirs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "history/status_line.h"

namespace talmir::binkd {

// A time as binkd writes it: no year.
struct LogTime {
  int month = 1;  // 1..12
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

struct BinkdLine {
  char mark = ' ';
  std::string_view stamp;  // the 15 characters of the time, "17 Dec 00:01:59"
  LogTime time;
  uint32_t pid = 0;
  std::string_view text;  // after "] ", without the line end
};

// Views into `line`, which must outlive the result.
std::optional<BinkdLine> splitLogLine(std::string_view line);

std::optional<LogTime> parseStamp(std::string_view stamp);

// Seconds from `from` to `to`; a `to` earlier in the year lies in the next.
int64_t secondsBetween(const LogTime& from, const LogTime& to);

// "MM:SS", the minutes not limited to two places but kept within 7
// characters in all.
std::string minutesAndSeconds(int64_t seconds);

}  // namespace talmir::binkd
