// Time sources: a monotonic millisecond counter and the local date and time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace talmir::platform {

struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  int weekday = 0;  // 0 = Sunday
  long utcOffsetSeconds = 0;  // east of UTC
};

// Milliseconds of a monotonic clock, cut to 32 bits.
uint32_t millisecondCounter();
LocalDateTime localDateTime();
LocalDateTime localDateTimeFromEpoch(int64_t seconds);

// Where the program's date and time come from once something keeps one (the
// scheduler's thread, so that every part agrees on the minute it acts in);
// a source that answers nothing yet leaves the system's own.
using DateTimeSource = std::optional<LocalDateTime> (*)();
void setDateTimeSource(DateTimeSource source);
// The date and time the program goes by: the source's, else the system's.
LocalDateTime programDateTime();

// Seconds since the epoch, as files carry their times.
int64_t epochSeconds();
// "Jan".."Dec" whatever the locale; "???" out of range.
const char* monthAbbreviation(int month);
void sleepMs(unsigned ms);

}  // namespace talmir::platform
