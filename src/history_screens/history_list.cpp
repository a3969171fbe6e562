#include "history_screens/history_list.h"

#include <algorithm>
#include <cstdio>

#include "config/settings.h"
#include "core/log.h"
#include "core/system_error.h"
#include "history/history_rows.h"
#include "history_screens/history_marks.h"
#include "history_screens/session_filter_dialog.h"
#include "history_screens/session_log_window.h"
#include "history_screens/statistics_windows.h"
#include "ftn/address.h"
#include "ui/colours.h"
#include "ui/go_to.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace talmir::history {

namespace {

constexpr int LINES_MENU_ROWS_MAX = 10;
constexpr int MESSAGE_WIDTH = 54;
constexpr const char* NO_MATCH_TEXT = "No sessions match the filter";

// Survives from one menu and one list to the next while the program runs.
int blockMark = NO_BLOCK_MARK;

void inform(std::string_view text) { ui::messageBox("Information", text, MESSAGE_WIDTH, 0, ui::MSG_NOTICE); }

ui::ListItem menuItem(const char* text, uint8_t key) { return ui::ListItem{text, key}; }

ui::ListItem menuSeparator() { return ui::ListItem{"-", ui::SEPARATOR_KEY}; }

// A digit or "/" typed on the list: "Go to" by the session's address. The
// key is used up, so that no row takes it as its hot key.
void goToAddress(const HistoryView& view, ui::ListContext& context) {
  if (context.ext || !ui::opensGoTo(context.key)) return;
  const int first = context.key;
  context.key = 0;
  context.ext = 1;
  auto full = [](std::string_view typed) -> std::optional<std::string> {
    if (auto address = ftn::parseAddressText(typed, true)) return ftn::formatAddress(*address);
    return std::nullopt;
  };
  auto addressAt = [&view](int i) {
    ftn::FtnAddress address = view.recordOfRow(i).address;
    if (address.point == 0) address.form = ftn::FORM_3D;  // "2:450/1" is the node itself
    return ftn::formatAddress(address);
  };
  if (auto row = ui::askGoTo(first, context.count, context.sel, full, addressAt))
    context.sel = static_cast<uint16_t>(*row);
}

// Rows shown at most; the list opens at its newest.
int listHeight() { return ui::screen.rows - 4; }

// After a filter of the open list: the new rows, the newest selected.
void showFilteredRows(HistoryView& view, ui::ListContext& context) {
  context.items = &view.rows;
  context.count = static_cast<uint16_t>(view.rows.size());
  context.sel = static_cast<uint16_t>(view.rows.size() - 1);
  context.barRow = static_cast<uint16_t>(std::min<int>(context.sel, listHeight() - 1));
  context.control |= ui::LIST_CONTROL_REDRAW;
}

// The filter dialog from the row menu: an empty result is said so and the
// list stays as it was.
void filterOpenList(HistoryView& view, ui::ListContext& context) {
  SessionFilter filter = view.filter;
  if (!askSessionFilter(filter)) return;
  if (listedRecords(view.contents, filter, 1).empty()) {
    inform(NO_MATCH_TEXT);
    return;
  }
  view.filter = filter;
  buildListRows(view);
  showFilteredRows(view, context);
}

}  // namespace

std::optional<uint16_t> chooseLineFilter(SessionFilter* filter) {
  const auto& pipes = config::settings.pipes;
  if (pipes.size() <= 1) return std::nullopt;
  ui::ListItems rows{menuItem("&All Lines", 'a')};
  char text[64];
  for (size_t i = 0; i < pipes.size(); ++i) {
    std::snprintf(text, sizeof text, "%-39s", pipes[i].description.c_str());
    rows.push_back(menuItem(text, static_cast<uint8_t>(i + 1)));
  }
  const int filterRow = static_cast<int>(rows.size());
  if (filter) rows.push_back(menuItem("&Filter by node and date...", 'f'));
  int height = static_cast<int>(rows.size()) > LINES_MENU_ROWS_MAX ? LINES_MENU_ROWS_MAX : 0;
  if (ui::selectFromList(rows, 0, 0, height, ui::colourSets.menu, ui::LIST_TITLE | ui::LIST_CENTRE,
                         "LINES:", "") == 0)
    return static_cast<uint16_t>(pipes.front().lineNumber);
  int chosen = ui::selectorShared.lastChoice;
  if (chosen == 0) return std::nullopt;
  // Every line, limited by node and days.
  if (filter && chosen == filterRow) {
    askSessionFilter(*filter);
    return std::nullopt;
  }
  return static_cast<uint16_t>(pipes[chosen - 1].lineNumber);
}

bool buildListRows(HistoryView& view) {
  // The selector counts its entries in 16 bits: the oldest give way.
  view.rowRecord = listedRecords(view.contents, view.filter, MAX_HISTORY_ROWS);
  ui::ListAction action = [&view](int index, ui::ListContext& context) {
    historyRowMenu(view, index, context);
  };
  // The texts are made as rows are drawn (see showHistory): a list of tens of
  // thousands of sessions opens without formatting them all.
  view.rows.clear();
  view.rows.resize(view.rowRecord.size());
  for (ui::ListItem& row : view.rows) {
    row.type = ui::ENTRY_ACTION;
    row.action = action;
  }
  return !view.rows.empty();
}

void showHistory(char direction) {
  HistoryView view;
  view.filter.line = chooseLineFilter(&view.filter);
  view.filter.direction = direction;
  ui::showStatus("Reading history file...");
  switch (readHistoryFile(historyFilePath(), view.contents)) {
    case HISTORY_MISSING:
      inform("No history file found");
      return;
    case HISTORY_FAILED: {
      const std::string why = core::systemErrorText("Cannot read the history file", historyFilePath());
      core::writeLog("+" + why);
      inform(why);
      return;
    }
    case HISTORY_OK:
      break;
  }
  if (!buildListRows(view)) {
    inform(view.filter.nodePatterns.empty() && !view.filter.limitsDays() ? "No entries of this type found"
                                                                         : NO_MATCH_TEXT);
    return;
  }
  const ui::ListRowTexts texts{[&view](int row) { return view.rowText(row); }, HISTORY_ROW_WIDTH};
  ui::selectFromList(view.rows, 0, 0, listHeight(), ui::colourSets.history,
                     ui::LIST_TITLE | ui::LIST_CENTRE | ui::LIST_MARKING | ui::LIST_COUNTER |
                         ui::LIST_START_AT_END | ui::LIST_MOUSE_SELECT | ui::LIST_PRE_KEY | ui::LIST_VIEWER,
                     HISTORY_LIST_TITLE, "Click left to select item, click right or press ENTER for menu",
                     [&view](ui::ListContext& context) { goToAddress(view, context); }, texts);
}

void historyRowMenu(HistoryView& view, int row, ui::ListContext& context) {
  static ui::ListItems menu = {
      menuItem("&This Session   ", 't'),
      menuItem("&Marked Sessions", 'm'),
      menuItem("&Session log    ", 's'),
      menuSeparator(),
      menuItem("Mark t&his day  ", 'h'),
      menuItem("Mark &from here ", 'f'),
      menuItem("Mark &until here", 'u'),
      menuItem("Set &block mark ", 'b'),
      menuSeparator(),
      menuItem("U&nmark all     ", 'n'),
      menuSeparator(),
      menuItem("Filte&r...      ", 'r'),
  };
  ui::ListItems& rows = view.rows;
  int count = static_cast<int>(rows.size());
  ui::PopupOrigin place = ui::placePopup(menu);
  switch (ui::selectFromList(menu, place.left, place.top, 0, ui::colourSets.menu, ui::LIST_MENU, "", "")) {
    case 't':
      showSessionStatistics(view, view.recordOfRow(row));
      return;
    case 'm':
      showMarkedStatistics(sumMarkedRows(view));
      return;
    case 's':
      showSessionLog(view.recordOfRow(row));
      return;
    case 'h':
      markThisDay(view, count, row);
      break;
    case 'f':
      markFromHere(rows, count, row);
      break;
    case 'u':
      markUntilHere(rows, count, row, blockMark);
      break;
    case 'b':
      setBlockMark(rows, row, blockMark);
      break;
    case 'n':
      unmarkAll(rows, count);
      break;
    case 'r':
      filterOpenList(view, context);
      return;
    default:
      return;
  }
  context.control |= ui::LIST_CONTROL_REDRAW;
}

}  // namespace talmir::history
