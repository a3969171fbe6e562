// The session history from the shell: every session (talmir HISTORY) or
// totals per day, month, node or line (talmir STATS), read from the
// history file a block at a time under its shared lock.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "config/cost_table.h"
#include "history/history_file.h"
#include "history/session_filter.h"
#include "history/session_totals.h"
#include "report/output_format.h"

namespace talmir::report {

// HISTORY: one line (or JSON object, or CSV row) per session that passes the filter.
history::HistoryAccess writeSessions(Output& out, const std::string& historyPath,
                                     const history::SessionFilter& filter, OutputFormat format,
                                     const config::CostTable& table);

enum class GroupBy { DAY, MONTH, NODE, LINE };

struct StatsGroup {
  std::string label;  // "2026-12-17", "2026-12", "2:5020/1", "1"; "total" for the total row
  history::SessionTotals totals;
};

// Groups in order (days and months in time, nodes in address order, lines
// by number); the key orders them.
using StatsGroups = std::map<uint64_t, StatsGroup>;

// Sums of the sessions that pass the filter, per group.
history::HistoryAccess sumSessions(const std::string& historyPath, const history::SessionFilter& filter,
                                   GroupBy by, const config::CostTable& table, StatsGroups& groups);
history::SessionTotals totalOf(const StatsGroups& groups);

// Bytes each way per second of session time; 0 without time.
uint64_t bytesPerSecond(const history::SessionTotals& totals);

void writeStats(Output& out, const StatsGroups& groups, OutputFormat format, const std::string& currency);

}  // namespace talmir::report
