// The history reader on arbitrary bytes: what it counts lies inside the
// file, every record decodes, encodes back within its 84 bytes, and gives
// the same list row from its bytes as from its decoded fields, a day key and
// a cost.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "config/cost_table.h"
#include "history/call_cost.h"
#include "history/history_cut.h"
#include "history/history_file.h"
#include "history/history_rows.h"
#include "history/session_totals.h"

namespace {

const talmir::config::CostTable& table() {
  static talmir::config::CostTable t = [] {
    talmir::config::CostTable built;
    talmir::config::parseCostTable(
        "Zone Local a:100,60 b:50,30,10\nTimetable day AAAAAAAABBBBBBBBBBAAAAAA\nuse Local 0-6:day 7:day\n"
        "Holidays 25.12,1.1\n[Local]\n49-89,0711,*\n",
        built);
    return built;
  }();
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talmir::history;
  HistoryContents contents;
  parseHistory(std::string_view(reinterpret_cast<const char*>(data), size), contents);
  if (contents.count > 0 && HISTORY_HEADER_BYTES + contents.count * SESSION_RECORD_BYTES > size)
    __builtin_trap();
  SessionTotals totals;
  for (size_t i = 0; i < contents.count; ++i) {
    SessionRecord record = contents.record(i);
    char again[SESSION_RECORD_BYTES];
    encodeRecord(record, again);
    if (!(decodeRecord(again) == record)) __builtin_trap();
    if (formatHistoryRow(record) != formatHistoryRow(glanceAtRecord(contents.rawRecord(i)))) __builtin_trap();
    (void)recordDayKey(contents.rawRecord(i));
    addToTotals(totals, record, table());
  }
  auto rows = buildHistoryRows(contents, size % 3 == 0 ? 'i' : 'a',
                               size % 2 ? std::optional<uint16_t>(1) : std::nullopt);
  if (rows.size() > contents.count) __builtin_trap();
  return 0;
}
