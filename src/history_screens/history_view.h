// The session list while it is shown: the records read, the rows built from
// them, and which record each row shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ftn/address.h"
#include "history/history_file.h"
#include "history/history_rows.h"
#include "history/session_filter.h"
#include "history/session_totals.h"
#include "ui/list_selector.h"

namespace talmir::history {

struct HistoryView {
  HistoryContents contents;
  SessionFilter filter;             // what the rows show
  ui::ListItems rows;               // marks and actions; the texts are made when drawn
  std::vector<uint32_t> rowRecord;  // the record of each row

  SessionRecord recordOfRow(int row) const { return contents.record(rowRecord[row]); }
  std::string rowText(int row) const {
    return formatHistoryRow(glanceAtRecord(contents.rawRecord(rowRecord[row])));
  }
};

// Sums over the marked rows, in list order; zeros when none is marked.
SessionTotals sumMarkedRows(const HistoryView& view);
// Sums over every row of the list whose session was with this address.
SessionTotals nodeTotals(const HistoryView& view, const ftn::FtnAddress& address);

}  // namespace talmir::history
