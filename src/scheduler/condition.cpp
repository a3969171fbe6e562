#include "scheduler/condition.h"

#include <array>
#include <cstdint>
#include <string>

#include "core/text.h"

namespace talmir::scheduler {

namespace {

constexpr size_t FIELD_COUNT = 6;

// The first six fields, split at runs of blanks; false when there are fewer.
bool splitFields(std::string_view condition, std::array<std::string, FIELD_COUNT>& fields) {
  size_t found = 0;
  size_t i = 0;
  while (found < FIELD_COUNT) {
    while (i < condition.size() && condition[i] == ' ') ++i;
    if (i == condition.size()) return false;
    size_t end = condition.find(' ', i);
    if (end == std::string_view::npos) end = condition.size();
    fields[found++] = std::string(condition.substr(i, end - i));
    i = end;
  }
  return true;
}

bool fieldMatches(const std::string& field, int value) {
  return core::numberListContains(field.c_str(), static_cast<uint16_t>(value));
}

}  // namespace

ConditionTime conditionTimeOf(const platform::LocalDateTime& time) {
  return ConditionTime{time.hour, time.minute, time.weekday, time.day, time.month - 1, time.year - 1900};
}

bool conditionMatches(std::string_view condition, const ConditionTime& time) {
  std::array<std::string, FIELD_COUNT> fields;
  if (!splitFields(condition, fields)) return false;
  if (!fieldMatches(fields[0], time.hour) || !fieldMatches(fields[1], time.minute)) return false;
  return fieldMatches(fields[2], time.weekday) && fieldMatches(fields[3], time.day) &&
         fieldMatches(fields[4], time.month) && fieldMatches(fields[5], time.year);
}

}  // namespace talmir::scheduler
