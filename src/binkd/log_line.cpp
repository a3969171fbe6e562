/*
 * Splits one binkd log line into its mark, time stamp, pid and text, and reads the yearless stamp
 * into a LogTime. It also measures the seconds between two such times, taking a later time that
 * falls earlier in the year as belonging to the next year, and prints a span as minutes and
 * seconds. The stamp sits where history::statusStamp finds it, so the line layout rests on the
 * mailer's status-line constants.
 */
#include "binkd/log_line.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/text.h"

namespace talmir::binkd {

namespace {

constexpr std::string_view MARKS = "+-?! ";
// The pid's "[" follows the stamp after a single blank; splitLogLine finds the pid only at this
// fixed place.
constexpr size_t PID_AT = history::STATUS_STAMP_AT + history::STATUS_STAMP_LENGTH + 1;  // the "["
constexpr size_t PID_DIGITS_MAX = 10;
constexpr int64_t MINUTES_MAX = 9999;  // "9999:59" fills the 7 characters

constexpr std::array<std::string_view, 12> MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Days before each month in a year of 365 days.
constexpr std::array<int, 12> DAYS_BEFORE = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int64_t YEAR_SECONDS = 365 * 86400;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Two characters: digits, or a blank and a digit.
std::optional<int> twoDigits(std::string_view text, bool leadingBlank) {
  // The caller must pass at least two characters; parseStamp only hands in parts of a stamp whose
  // length it has checked.
  if (!isDigit(text[1])) return std::nullopt;
  if (isDigit(text[0])) return (text[0] - '0') * 10 + (text[1] - '0');
  if (leadingBlank && text[0] == ' ') return text[1] - '0';
  return std::nullopt;
}

// Compares ignoring case, so "dec" and "DEC" both give 12; an unknown name fails the whole stamp.
std::optional<int> monthNumber(std::string_view name) {
  for (size_t i = 0; i < MONTHS.size(); ++i)
    if (core::equalsIgnoringCase(name, MONTHS[i])) return static_cast<int>(i) + 1;
  return std::nullopt;
}

// Example: 17 Dec 00:01:59 gives days 334 + 16 = 350, then 350 × 86400 + 119 = 30240119.
int64_t secondsInYear(const LogTime& t) {
  int64_t days = DAYS_BEFORE[static_cast<size_t>(t.month - 1)] + t.day - 1;
  return ((days * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
}

}  // namespace

// The blanks and colons must be at 2, 6, 9 and 12; the day may be " 5", and a second of 60 is let
// through.
std::optional<LogTime> parseStamp(std::string_view stamp) {
  if (stamp.size() != history::STATUS_STAMP_LENGTH || stamp[2] != ' ' || stamp[6] != ' ' || stamp[9] != ':' ||
      stamp[12] != ':')
    return std::nullopt;
  auto day = twoDigits(stamp.substr(0, 2), true);
  auto month = monthNumber(stamp.substr(3, 3));
  auto hour = twoDigits(stamp.substr(7, 2), false);
  auto minute = twoDigits(stamp.substr(10, 2), false);
  auto second = twoDigits(stamp.substr(13, 2), false);
  if (!day || !month || !hour || !minute || !second) return std::nullopt;
  if (*day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  return LogTime{*month, *day, *hour, *minute, *second};
}

std::optional<BinkdLine> splitLogLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // At least "[", one digit and "]" must fit after the blank that ends the stamp.
  if (line.size() < PID_AT + 3 || MARKS.find(line[0]) == std::string_view::npos || line[1] != ' ' ||
      line[PID_AT - 1] != ' ' || line[PID_AT] != '[')
    return std::nullopt;
  BinkdLine out;
  out.mark = line[0];
  out.stamp = history::statusStamp(line);
  auto time = parseStamp(out.stamp);
  if (!time) return std::nullopt;
  out.time = *time;
  size_t at = PID_AT + 1;
  uint64_t pid = 0;
  // Reads at most ten digits; an eleventh digit then fails the "]" test, and ten-digit values
  // above UINT32_MAX are refused.
  while (at < line.size() && isDigit(line[at]) && at - PID_AT <= PID_DIGITS_MAX)
    pid = pid * 10 + static_cast<uint64_t>(line[at++] - '0');
  if (at == PID_AT + 1 || at >= line.size() || line[at] != ']' || pid > UINT32_MAX) return std::nullopt;
  out.pid = static_cast<uint32_t>(pid);
  ++at;
  // A line that ends right after "]" keeps an empty text.
  if (at < line.size()) {
    if (line[at] != ' ') return std::nullopt;
    out.text = line.substr(at + 1);
  }
  return out;
}

int64_t secondsBetween(const LogTime& from, const LogTime& to) {
  int64_t seconds = secondsInYear(to) - secondsInYear(from);
  // Example: from 31 Dec 23:59:00 to 1 Jan 00:01:00 the difference is negative; adding
  // YEAR_SECONDS gives 120.
  return seconds < 0 ? seconds + YEAR_SECONDS : seconds;
}

std::string minutesAndSeconds(int64_t seconds) {
  // A negative span prints "00:00", 125 prints "02:05", and anything longer than 9999:59 prints as
  // 9999:59.
  seconds = std::clamp<int64_t>(seconds, 0, MINUTES_MAX * 60 + 59);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(seconds / 60),
                static_cast<int>(seconds % 60));
  return text;
}

}  // namespace talmir::binkd
