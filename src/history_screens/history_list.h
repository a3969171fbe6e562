// The session list: read from the history file, filtered by direction and
// mailer line, with a menu on every row for statistics and marking.
#pragma once

#include <optional>

#include "history_screens/history_view.h"
#include "ui/list_selector.h"

namespace talmir::history {

// 'i' incoming, 'o' outgoing, anything else all sessions. With more than one
// configured line the operator first picks one or all, or a filter by node
// and days; Escape there picks the first line. The row menu's "Filter..."
// filters the open list, in every set-up.
void showHistory(char direction);

// The lines menu: no filter for "All Lines", else the chosen line's number.
// With `filter`, its last row asks for a node pattern and a range of days
// into it (every line is listed then).
std::optional<uint16_t> chooseLineFilter(SessionFilter* filter = nullptr);

// Fills the view's rows by its filter; false when it leaves none. At most the
// newest MAX_HISTORY_ROWS records are listed. The rows carry no texts: the
// list makes them with view.rowText when it draws them.
bool buildListRows(HistoryView& view);
constexpr size_t MAX_HISTORY_ROWS = 0xFFFF;

// The menu of a row: statistics, the session log and the mark operations.
void historyRowMenu(HistoryView& view, int row, ui::ListContext& context);

}  // namespace talmir::history
