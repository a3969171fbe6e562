#include "history/session_time.h"

#include "core/text.h"
#include "history/history_format.h"

namespace talmir::history {

namespace {

// The number of exactly `width` digits at `at`, or -1.
int digitsAt(std::string_view text, size_t at, size_t width) {
  if (text.size() < at + width) return -1;
  int value = 0;
  for (size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// A field of one or two digits the mailer may have written with a blank before it.
int paddedNumberAt(std::string_view text, size_t at) {
  if (text.size() < at + 2) return 0;
  int value = 0;
  for (size_t i = at; i < at + 2; ++i)
    if (text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

int monthOfTimeStamp(std::string_view timeStamp) {
  static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
  if (timeStamp.size() < 6) return 13;
  std::string_view letters = timeStamp.substr(3, 3);
  for (int m = 0; m < 12; ++m)
    if (core::equalsIgnoringCase(letters, months[m])) return m + 1;
  return 13;
}

SessionDate sessionDateOf(uint16_t yearAndWeekday, std::string_view timeStamp) {
  SessionDate date;
  date.year = yearOf(yearAndWeekday);
  date.month = monthOfTimeStamp(timeStamp);
  date.day = paddedNumberAt(timeStamp, 0);
  date.hour = paddedNumberAt(timeStamp, 7);
  date.minute = paddedNumberAt(timeStamp, 10);
  date.second = paddedNumberAt(timeStamp, 13);
  return date;
}

int dayKeyOfDate(std::string_view text, bool monthEnd) {
  int year = digitsAt(text, 0, 4);
  if (year < 0 || text.size() < 7 || text[4] != '-') return 0;
  int month = digitsAt(text, 5, 2);
  if (month < 1 || month > 12) return 0;
  if (text.size() == 7) return year * 10000 + month * 100 + (monthEnd ? 31 : 1);
  int day = text.size() == 10 && text[7] == '-' ? digitsAt(text, 8, 2) : -1;
  if (day < 1 || day > 31) return 0;
  return year * 10000 + month * 100 + day;
}

}  // namespace talmir::history
