#include "platform/clock.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace talmir::platform {

uint32_t millisecondCounter() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

static LocalDateTime fromTm(const tm& t, long nanoseconds) {
  LocalDateTime d;
  d.year = t.tm_year + 1900;
  d.month = t.tm_mon + 1;
  d.day = t.tm_mday;
  d.hour = t.tm_hour;
  d.minute = t.tm_min;
  d.second = t.tm_sec;
  d.hundredths = static_cast<int>(nanoseconds / 10000000);
  d.weekday = t.tm_wday;
  d.utcOffsetSeconds = t.tm_gmtoff;
  return d;
}

LocalDateTime localDateTime() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t;
  localtime_r(&ts.tv_sec, &t);
  return fromTm(t, ts.tv_nsec);
}

namespace {
std::atomic<DateTimeSource> dateTimeSource{nullptr};
}  // namespace

void setDateTimeSource(DateTimeSource source) { dateTimeSource.store(source); }

LocalDateTime programDateTime() {
  if (DateTimeSource source = dateTimeSource.load())
    if (std::optional<LocalDateTime> time = source()) return *time;
  return localDateTime();
}

int64_t epochSeconds() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

LocalDateTime localDateTimeFromEpoch(int64_t seconds) {
  time_t s = static_cast<time_t>(seconds);
  tm t;
  localtime_r(&s, &t);
  return fromTm(t, 0);
}

const char* monthAbbreviation(int month) {
  static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? names[month - 1] : "???";
}

void sleepMs(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace talmir::platform
