// Reading the mailer's time stamp of a session: "dd Mon hh:mm:ss".
#pragma once

#include <cstdint>
#include <string_view>

namespace talmir::history {

// 1..12 for "jan".."dec" in any case at characters 3-5, else 13.
int monthOfTimeStamp(std::string_view timeStamp);

// The day a session began: the year the record carries (that of its end,
// for a session past midnight on New Year's Eve the next one), the month
// and day of its time stamp. Month 13 and day 0 when the stamp names none.
struct SessionDate {
  int year = 0;
  int month = 13;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;

  // yyyymmdd, for comparing days.
  int dayKey() const { return year * 10000 + month * 100 + day; }
};
SessionDate sessionDateOf(uint16_t yearAndWeekday, std::string_view timeStamp);

// "2026-12-17" or "2026-12" as a day key (a month stands for its first day,
// or with monthEnd for its last); 0 when the text is no such date.
int dayKeyOfDate(std::string_view text, bool monthEnd = false);

}  // namespace talmir::history
