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
    if (r.flags & SESSION_FLAG_FAILED) ++t.failedOutgoing;
  }
  if (r.flags & SESSION_FLAG_INCOMING) {
    ++t.incomingCalls;
    if (r.flags & SESSION_FLAG_FAILED) ++t.failedIncoming;
  }
  ++t.sessions;
  t.totalSeconds += static_cast<uint64_t>(durationSeconds(r.duration));
}

std::string formatAmount(uint64_t hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%02u", static_cast<unsigned long long>(hundredths / 100),
                static_cast<unsigned>(hundredths % 100));
  return text;
}

}  // namespace talmir::history
