#include "history/session_filter.h"

#include "ftn/address.h"
#include "history/history_format.h"
#include "history/history_rows.h"
#include "history/session_time.h"

namespace talmir::history {

bool sessionPasses(const SessionFilter& filter, const char* raw) {
  if (!passesFilter(recordFlags(raw), recordLineNumber(raw), filter.direction, filter.line)) return false;
  if (filter.limitsDays()) {
    RecordGlance glance = glanceAtRecord(raw);
    int day = sessionDateOf(recordYearAndWeekday(raw), glance.timeStamp).dayKey();
    if (filter.sinceDay != 0 && day < filter.sinceDay) return false;
    if (filter.untilDay != 0 && day > filter.untilDay) return false;
  }
  if (filter.nodePatterns.empty()) return true;
  ftn::FtnAddress address = recordAddress(raw);
  for (const std::string& pattern : filter.nodePatterns)
    if (ftn::addressMatchesPattern(address, pattern)) return true;
  return false;
}

}  // namespace talmir::history
