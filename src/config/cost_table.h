// The cost table file: the currency, cost zones with their tariffs, which
// timetable a zone uses on which days, the timetables' tariff letter per
// hour, holidays, and the telephone country and area codes of each zone.
// Plain data: the cost of a call is computed by the history.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talmir::config {

constexpr size_t COST_ZONES_MAX = 20;
constexpr size_t COST_TIMETABLES_MAX = 20;
constexpr size_t CURRENCY_MAX = 9;
constexpr size_t COST_ZONE_NAME_MAX = 20;
constexpr size_t COST_TARIFFS_MAX = 99;
constexpr size_t COST_USE_MAX = 255;
constexpr size_t TIMETABLE_NAME_MAX = 20;
constexpr size_t TIMETABLE_HOURS_MAX = 24;
constexpr size_t HOLIDAYS_MAX = 299;
constexpr size_t AREA_PATTERN_MAX = 10;

struct CostZone {
  std::string name;
  // Per tariff letter: letter ":" price "," unit seconds ["," fee]; upper case.
  std::string tariffs;
  // Blank-separated "days:timetable" items; days is a number list, "*" all.
  std::string use;
};

struct TimetableDef {
  std::string name;
  std::string hours;  // one tariff letter per hour, hour 0 first
};

struct CostRate {
  uint16_t zoneIndex = 0;
  uint16_t countryCode = 0;  // 0: none given
  std::string areaPattern;   // a number pattern; empty: none given
};

struct CostTable {
  std::string currency = "ATS";
  std::vector<CostZone> zones;
  std::vector<TimetableDef> timetables;
  std::string holidays;  // "day.month," items
  std::vector<CostRate> rates;
};

// Read once at start in interactive mode; empty otherwise, and every cost is then 0.
extern CostTable costTable;

// Reads the file into costTable: RC_OK, or RC_FILE_PROBLEM when it cannot be
// read (the table then stays as it was).
int readCostTable(const std::string& path);

// Adds the lines of a cost table file's text to `table`.
void parseCostTable(std::string_view text, CostTable& table);

}  // namespace talmir::config
