// The cost table reader on arbitrary text, then calls priced against what it
// read: the table keeps its limits and no cost reads outside it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/cost_table.h"
#include "core/text.h"
#include "history/call_cost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talmir;
  config::CostTable table;
  config::parseCostTable(std::string_view(reinterpret_cast<const char*>(data), size), table);
  if (table.zones.size() > config::COST_ZONES_MAX || table.timetables.size() > config::COST_TIMETABLES_MAX ||
      table.holidays.size() > config::HOLIDAYS_MAX || table.currency.size() > config::CURRENCY_MAX)
    __builtin_trap();
  for (const auto& rate : table.rates)
    if (rate.zoneIndex >= table.zones.size() && !(table.zones.empty() && rate.zoneIndex == 0))
      __builtin_trap();

  const char* stamps[] = {"25 Dec 23:59:59", "01 jan 00:00:00", "31 Xyz 99:00:00", "", "7"};
  const char* durations[] = {"01:15", "", "999999:99", "-5:-5", "00:00"};
  history::SessionRecord call;
  call.flags = history::SESSION_FLAG_OUTGOING;
  for (size_t i = 0; i < table.rates.size() + 2 && i < 64; ++i) {
    bool fromRate = i < table.rates.size();
    call.countryCode = fromRate ? table.rates[i].countryCode : static_cast<uint16_t>(i * 49);
    call.areaCode = fromRate ? static_cast<uint16_t>(core::readNumber(table.rates[i].areaPattern)) : 0;
    call.timeStamp = stamps[i % 5];
    call.duration = durations[(i + size) % 5];
    call.yearAndWeekday = static_cast<uint16_t>(2024 | (i % 16) << 12);
    history::CostUsed used;
    (void)history::computeCallCost(table, call, &used);
    if (used.zone < 0 || (!table.zones.empty() && used.zone >= static_cast<int>(table.zones.size())))
      __builtin_trap();
  }
  return 0;
}
