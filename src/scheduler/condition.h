// The time condition of a schedule: six blank-separated number lists for
// hour, minute, day of the week, day of the month, month and year.
#pragma once

#include <string_view>

#include "platform/clock.h"

namespace talmir::scheduler {

// The local time in the form the condition fields are written in.
struct ConditionTime {
  int hour = 0;     // 0-23
  int minute = 0;   // 0-59
  int weekday = 0;  // 0-6, 0 = Sunday
  int day = 0;      // 1-31
  int month = 0;    // 0-11: January is 0
  int year = 0;     // years since 1900
};

ConditionTime conditionTimeOf(const platform::LocalDateTime& time);

// True when all six fields hold the matching value; a missing field never matches.
bool conditionMatches(std::string_view condition, const ConditionTime& time);

}  // namespace talmir::scheduler
