// The cost of one call from the cost table: the zone by the dialled country
// and area code, the timetable by the day of the week (or holiday), the tariff
// letter by the hour, and the price per started unit plus the fee.
#pragma once

#include <cstdint>

#include "config/cost_table.h"
#include "history/session_record.h"

namespace talmir::history {

// What a cost was computed with: indexes into the table's zones and timetables.
struct CostUsed {
  int zone = 0;
  int timetable = 0;
};

// In hundredths of the currency. An incoming call, an empty table or a
// number no rate covers costs 0. `used`, when given, receives the zone and
// timetable when a zone was found (zone 0 for an incoming call).
uint32_t computeCallCost(const config::CostTable& table, const SessionRecord& call, CostUsed* used = nullptr);

// The same with the table read at start.
uint32_t computeCallCost(const SessionRecord& call, CostUsed* used = nullptr);

// Seconds of a "minutes:seconds" text; 0 without a colon.
long durationSeconds(const std::string& duration);

}  // namespace talmir::history
