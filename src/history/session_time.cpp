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
  if (timeStamp.size() < 6) return 13;
  // The three letters folded to lower case, as one number: every record is read.
  auto lower = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(timeStamp[i]) | 0x20);
  };
  switch (lower(3) << 16 | lower(4) << 8 | lower(5)) {
    case 'j' << 16 | 'a' << 8 | 'n':
      return 1;
    case 'f' << 16 | 'e' << 8 | 'b':
      return 2;
    case 'm' << 16 | 'a' << 8 | 'r':
      return 3;
    case 'a' << 16 | 'p' << 8 | 'r':
      return 4;
    case 'm' << 16 | 'a' << 8 | 'y':
      return 5;
    case 'j' << 16 | 'u' << 8 | 'n':
      return 6;
    case 'j' << 16 | 'u' << 8 | 'l':
      return 7;
    case 'a' << 16 | 'u' << 8 | 'g':
      return 8;
    case 's' << 16 | 'e' << 8 | 'p':
      return 9;
    case 'o' << 16 | 'c' << 8 | 't':
      return 10;
    case 'n' << 16 | 'o' << 8 | 'v':
      return 11;
    case 'd' << 16 | 'e' << 8 | 'c':
      return 12;
  }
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
