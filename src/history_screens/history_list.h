// The session list: read from the history file, filtered by direction and
// mailer line, with a menu on every row for statistics and marking.
#pragma once

#include <optional>

#include "history_screens/history_view.h"
#include "ui/list_selector.h"

namespace talmir::history {

// 'i' incoming, 'o' outgoing, anything else all sessions. With more than one
// configured line the operator first picks one or all; Escape there picks
// the first line.
void showHistory(char direction);

// The lines menu: no filter for "All Lines", else the chosen line's number.
std::optional<uint16_t> chooseLineFilter();

// Fills the view's rows; false when the filters leave none. At most the
// newest MAX_HISTORY_ROWS records are listed.
bool buildListRows(HistoryView& view, char direction, std::optional<uint16_t> line);
constexpr size_t MAX_HISTORY_ROWS = 0xFFFF;

// The menu of a row: statistics, the session log and the mark operations.
void historyRowMenu(HistoryView& view, int row, ui::ListContext& context);

}  // namespace talmir::history
