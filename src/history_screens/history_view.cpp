#include "history_screens/history_view.h"

namespace talmir::history {

SessionTotals sumMarkedRows(const HistoryView& view) {
  SessionTotals totals;
  for (size_t i = 0; i < view.rows.size(); ++i)
    if (view.rows[i].marked & 1) addToTotals(totals, view.recordOfRow(static_cast<int>(i)));
  return totals;
}

SessionTotals nodeTotals(const HistoryView& view, const ftn::FtnAddress& address) {
  SessionTotals totals;
  for (size_t i = 0; i < view.rows.size(); ++i) {
    SessionRecord record = view.recordOfRow(static_cast<int>(i));
    if (record.address == address) addToTotals(totals, record);
  }
  return totals;
}

}  // namespace talmir::history
