// The statistics windows of the session list: one session with its cost and
// transfers, the marked sessions, and all listed sessions with one node.
#pragma once

#include <cstdint>

#include "history/session_totals.h"
#include "history_screens/history_view.h"
#include "ui/window.h"

namespace talmir::history {

// The table of mail and file counts and bytes in and out, at screen
// coordinates; with the summary, the sessions and total cost below it.
void drawTransferTable(int x, int y, uint8_t labelColour, uint8_t numberColour, const SessionTotals& totals,
                       bool withSummary);

// The session's window with its buttons Done, Node stats, Session log and
// Lookup node; returns when Done or Escape is pressed.
void showSessionStatistics(const HistoryView& view, const SessionRecord& record);
void showMarkedStatistics(const SessionTotals& totals);
// Over the rows of the view, in a window inside the session's window `over`.
void showNodeStatistics(const HistoryView& view, const SessionRecord& record, const ui::Window& over);

}  // namespace talmir::history
