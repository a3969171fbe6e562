#include "history_screens/history_list.h"

#include <cstdio>

#include "config/settings.h"
#include "history/history_rows.h"
#include "history_screens/history_marks.h"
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

// Survives from one menu and one list to the next while the program runs.
int blockMark = NO_BLOCK_MARK;

void inform(const char* text) { ui::messageBox("Information", text, MESSAGE_WIDTH, 0, ui::MSG_NOTICE); }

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

}  // namespace

std::optional<uint16_t> chooseLineFilter() {
  const auto& pipes = config::settings.pipes;
  if (pipes.size() <= 1) return std::nullopt;
  ui::ListItems rows{menuItem("&All Lines", 'a')};
  char text[64];
  for (size_t i = 0; i < pipes.size(); ++i) {
    std::snprintf(text, sizeof text, "%-39s", pipes[i].description.c_str());
    rows.push_back(menuItem(text, static_cast<uint8_t>(i + 1)));
  }
  int height = static_cast<int>(rows.size()) > LINES_MENU_ROWS_MAX ? LINES_MENU_ROWS_MAX : 0;
  if (ui::selectFromList(rows, 0, 0, height, ui::colourSets.menu, ui::LIST_TITLE | ui::LIST_CENTRE,
                         "LINES:", "") == 0)
    return static_cast<uint16_t>(pipes.front().lineNumber);
  int chosen = ui::selectorShared.lastChoice;
  if (chosen == 0) return std::nullopt;
  return static_cast<uint16_t>(pipes[chosen - 1].lineNumber);
}

bool buildListRows(HistoryView& view, char direction, std::optional<uint16_t> line) {
  // The selector counts its entries in 16 bits: the oldest give way.
  view.rowRecord = listedRecords(view.contents, direction, line, MAX_HISTORY_ROWS);
  ui::ListAction action = [&view](int index, ui::ListContext& context) {
    historyRowMenu(view, index, context);
  };
  view.rows.clear();
  view.rows.reserve(view.rowRecord.size());
  for (uint32_t record : view.rowRecord) {
    ui::ListItem& row = view.rows.emplace_back();
    row.text = formatHistoryRow(glanceAtRecord(view.contents.rawRecord(record)));
    row.type = ui::ENTRY_ACTION;
    row.action = action;
  }
  return !view.rows.empty();
}

void showHistory(char direction) {
  std::optional<uint16_t> line = chooseLineFilter();
  ui::showStatus("Reading history file...");
  HistoryView view;
  switch (readHistoryFile(historyFilePath(), view.contents)) {
    case HISTORY_MISSING:
      inform("No history file found");
      return;
    case HISTORY_FAILED:
      inform("File does not exist, or other filesystem problem");
      return;
    case HISTORY_OK:
      break;
  }
  if (!buildListRows(view, direction, line)) {
    inform("No entries of this type found");
    return;
  }
  ui::selectFromList(view.rows, 0, 0, ui::screen.rows - 4, ui::colourSets.history,
                     ui::LIST_TITLE | ui::LIST_CENTRE | ui::LIST_MARKING | ui::LIST_COUNTER |
                         ui::LIST_START_AT_END | ui::LIST_MOUSE_SELECT | ui::LIST_PRE_KEY,
                     HISTORY_LIST_TITLE, "Click left to select item, click right or press ENTER for menu",
                     [&view](ui::ListContext& context) { goToAddress(view, context); });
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
      markThisDay(rows, count, row);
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
    default:
      return;
  }
  context.control |= ui::LIST_CONTROL_REDRAW;
}

}  // namespace talmir::history
