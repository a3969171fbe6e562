// Sums over sessions for the statistics windows.
#pragma once

#include <cstdint>
#include <string>

#include "config/cost_table.h"
#include "history/session_record.h"

namespace talmir::history {

struct SessionTotals {
  uint16_t mailReceived = 0;
  uint16_t filesReceived = 0;
  uint16_t mailSent = 0;
  uint16_t filesSent = 0;
  uint32_t mailBytesSent = 0;
  uint32_t mailBytesReceived = 0;
  uint32_t fileBytesSent = 0;
  uint32_t fileBytesReceived = 0;
  uint16_t sessions = 0;
  uint32_t totalSeconds = 0;
  uint16_t outgoingCalls = 0;
  uint16_t incomingCalls = 0;
  uint32_t totalCost = 0;  // hundredths of the currency
};

// Adds the record's counts, bytes, duration and, for an outgoing call, its cost.
void addToTotals(SessionTotals& totals, const SessionRecord& record,
                 const config::CostTable& table = config::costTable);

// An amount in hundredths as "%d.%02d": 705 -> "7.05".
std::string formatAmount(uint32_t hundredths);

}  // namespace talmir::history
