#include "history/call_cost.h"

#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "core/text.h"
#include "history/history_format.h"
#include "history/session_time.h"

namespace talmir::history {

namespace {

constexpr int HOLIDAY = 7;

struct Tariff {
  long price = 0;
  long unit = 0;
  long fee = 0;
};

bool rateMatches(const config::CostRate& rate, const SessionRecord& call) {
  if (call.countryCode == 0) return core::numberMatchesPattern(call.areaCode, rate.areaPattern);
  if (rate.countryCode != call.countryCode) return false;
  bool areaGiven = !rate.areaPattern.empty() && core::readNumber(rate.areaPattern) != 0;
  return !areaGiven || core::numberMatchesPattern(call.areaCode, rate.areaPattern);
}

// Items are taken up to the next comma; fewer than three characters after a
// comma end the walk.
bool isHoliday(std::string_view holidays, long day, long month) {
  size_t pos = 0;
  for (;;) {
    size_t comma = holidays.find(',', pos);
    std::string_view item =
        holidays.substr(pos, comma == std::string_view::npos ? holidays.npos : comma - pos);
    size_t dot = item.find('.');
    if (dot != std::string_view::npos && core::readNumber(item) == day &&
        core::readNumber(item.substr(dot + 1)) == month)
      return true;
    if (comma == std::string_view::npos || holidays.size() - (comma + 1) < 3) return false;
    pos = comma + 1;
  }
}

int timetableNamed(const config::CostTable& table, std::string_view name) {
  for (size_t i = 0; i < table.timetables.size(); ++i)
    if (core::equalsIgnoringCase(table.timetables[i].name, name)) return static_cast<int>(i);
  return 0;
}

// The first "days:timetable" item of the zone's use whose days hold the
// weekday; an item without ":" ends the walk with timetable 0.
int chooseTimetable(const config::CostTable& table, std::string_view use, int weekday) {
  size_t pos = 0;
  while (pos < use.size()) {
    size_t end = use.find_first_of(" \t", pos);
    std::string_view item = use.substr(pos, end == std::string_view::npos ? use.npos : end - pos);
    pos = end == std::string_view::npos ? use.size() : end + 1;
    if (item.empty()) continue;
    size_t colon = item.find(':');
    if (colon == std::string_view::npos) return 0;
    std::string days(item.substr(0, colon));
    if (core::numberListContains(days.c_str(), static_cast<uint16_t>(weekday)))
      return timetableNamed(table, item.substr(colon + 1));
  }
  return 0;
}

char tariffLetter(const config::CostTable& table, int timetable, long hour) {
  if (timetable >= static_cast<int>(table.timetables.size())) return 0;
  const std::string& hours = table.timetables[timetable].hours;
  if (hour < 0 || hour >= static_cast<long>(hours.size())) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(hours[hour])));
}

// The letter, the ":" after it and its price, the "," after that and the
// unit; the fee follows the next "," wherever it is (for "A:100,60 B:200,30"
// that is B's unit, 30).
bool findTariff(std::string_view tariffs, char letter, Tariff& tariff) {
  size_t at = letter ? tariffs.find(letter) : std::string_view::npos;
  if (at == std::string_view::npos) return false;
  size_t colon = tariffs.find(':', at);
  if (colon == std::string_view::npos) return false;
  size_t unitComma = tariffs.find(',', colon);
  if (unitComma == std::string_view::npos) return false;
  tariff.price = core::readNumber(tariffs.substr(colon + 1));
  tariff.unit = core::readNumber(tariffs.substr(unitComma + 1));
  size_t feeComma = tariffs.find(',', unitComma + 1);
  tariff.fee = feeComma == std::string_view::npos ? 0 : core::readNumber(tariffs.substr(feeComma + 1));
  return true;
}

// Every started unit counts, and a call of exactly n units n + 1; without a
// unit length only the fee is due.
uint32_t priceOf(const Tariff& tariff, long seconds) {
  double units = tariff.unit == 0 ? 0.0 : std::trunc(static_cast<double>(seconds) / tariff.unit + 1.0);
  double cost = units * static_cast<double>(tariff.price) + static_cast<double>(tariff.fee);
  if (!(cost > 0.0)) return 0;
  return cost >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(cost);
}

long numberAt(const std::string& text, size_t pos) {
  return pos < text.size() ? core::readNumber(std::string_view(text).substr(pos)) : 0;
}

}  // namespace

long durationSeconds(const std::string& duration) {
  size_t colon = duration.find(':');
  if (colon == std::string::npos) return 0;
  return 60 * core::readNumber(duration) + numberAt(duration, colon + 1);
}

uint32_t computeCallCost(const config::CostTable& table, const SessionRecord& call, CostUsed* used) {
  if (table.zones.empty() || table.rates.empty()) return 0;
  if (call.flags & SESSION_FLAG_INCOMING) {
    if (used) used->zone = 0;
    return 0;
  }
  size_t zone = 0;
  if (call.countryCode != 0 || call.areaCode != 0) {
    const config::CostRate* rate = nullptr;
    for (const auto& r : table.rates) {
      if (rateMatches(r, call)) {
        rate = &r;
        break;
      }
    }
    if (!rate || rate->zoneIndex >= table.zones.size()) {
      if (used) *used = CostUsed{};
      return 0;
    }
    zone = rate->zoneIndex;
  }
  const std::string& start = call.timeStamp;
  int weekday = weekdayOf(call.yearAndWeekday);
  if (isHoliday(table.holidays, numberAt(start, 0), monthOfTimeStamp(start))) weekday = HOLIDAY;
  int timetable = chooseTimetable(table, table.zones[zone].use, weekday);
  if (used) *used = CostUsed{static_cast<int>(zone), timetable};
  Tariff tariff;
  if (!findTariff(table.zones[zone].tariffs, tariffLetter(table, timetable, numberAt(start, 7)), tariff))
    return 0;
  return priceOf(tariff, durationSeconds(call.duration));
}

uint32_t computeCallCost(const SessionRecord& call, CostUsed* used) {
  return computeCallCost(config::costTable, call, used);
}

}  // namespace talmir::history
