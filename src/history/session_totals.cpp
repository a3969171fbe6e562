#include "history/session_totals.h"

#include <cstdio>

#include "history/call_cost.h"

namespace talmir::history {

void addToTotals(SessionTotals& t, const SessionRecord& r, const config::CostTable& table) {
  t.mailReceived += r.mailReceived;
  t.filesReceived += r.filesReceived;
  t.mailSent += r.mailSent;
  t.filesSent += r.filesSent;
  t.mailBytesSent += r.mailBytesSent;
  t.mailBytesReceived += r.mailBytesReceived;
  t.fileBytesSent += r.fileBytesSent;
  t.fileBytesReceived += r.fileBytesReceived;
  if (r.flags & SESSION_FLAG_OUTGOING) {
    t.totalCost += computeCallCost(table, r);
    ++t.outgoingCalls;
  }
  if (r.flags & SESSION_FLAG_INCOMING) ++t.incomingCalls;
  ++t.sessions;
  t.totalSeconds += static_cast<uint32_t>(durationSeconds(r.duration));
}

std::string formatAmount(uint32_t hundredths) {
  char text[24];
  std::snprintf(text, sizeof text, "%u.%02u", hundredths / 100, hundredths % 100);
  return text;
}

}  // namespace talmir::history
