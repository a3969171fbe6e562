// Sums over sessions for the statistics windows.
#pragma once

#include <cstdint>
#include <string>

#include "config/cost_table.h"
#include "history/session_record.h"

namespace talmir::history {

// Sixty-four bits throughout: a year of sessions overflows the sixteen-bit
// counts and thirty-two-bit byte sums of a single file's record.
struct SessionTotals {
  uint64_t mailReceived = 0;
  uint64_t filesReceived = 0;
  uint64_t mailSent = 0;
  uint64_t filesSent = 0;
  uint64_t mailBytesSent = 0;
  uint64_t mailBytesReceived = 0;
  uint64_t fileBytesSent = 0;
  uint64_t fileBytesReceived = 0;
  uint64_t sessions = 0;
  uint64_t totalSeconds = 0;
  uint64_t outgoingCalls = 0;
  uint64_t incomingCalls = 0;
  uint64_t failedOutgoing = 0;  // of outgoingCalls, those marked failed
  uint64_t failedIncoming = 0;  // of incomingCalls, those marked failed
  uint64_t totalCost = 0;       // hundredths of the currency
};

// Adds the record's counts, bytes, duration and, for an outgoing call, its cost.
void addToTotals(SessionTotals& totals, const SessionRecord& record,
                 const config::CostTable& table = config::costTable);

// An amount in hundredths as "%d.%02d": 705 -> "7.05".
std::string formatAmount(uint64_t hundredths);

}  // namespace talmir::history
