#include "app/main_keys.h"

#include <array>

#include "app/main_loop.h"
#include "app/menus.h"
#include "app/monitor_wiring.h"
#include "core/app_state.h"
#include "core/log.h"
#include "history_screens/history_list.h"
#include "outbound/node_entry.h"
#include "outbound/scanner.h"
#include "scheduler/event_file.h"
#include "scheduler_screens/event_manager_dialogs.h"
#include "terminal/console.h"
#include "ftn/address.h"
#include "ui/colours.h"
#include "ui/go_to.h"
#include "ui/help_about.h"
#include "ui/input_thread.h"
#include "ui/list_paging.h"
#include "ui/message_box.h"
#include "views/node_files_dialog.h"
#include "views/outbound_window.h"

namespace talmir::app {

namespace {

const views::ScreenLayout& layout() { return views::outboundView.layout; }

void applyRedraw(CursorRedraw redraw, const Cursor& before) {
  auto& l = layout();
  platform::Cell blank{' ', ui::mainColour(5)};
  int right = ui::screen.cols - 2;
  switch (redraw) {
    case CursorRedraw::None:
      return;
    case CursorRedraw::Rows:
      views::drawNodeRow(before.index, l.listTop + before.offset, ui::mainColour(5));
      break;
    case CursorRedraw::ScrollUp:
      views::drawNodeRow(before.index, l.listTop + before.offset, ui::mainColour(5));
      platform::scrollUp(l.listTop, 1, l.listBottom - 1, right, 1, blank);
      break;
    case CursorRedraw::ScrollDown:
      views::drawNodeRow(before.index, l.listTop + before.offset, ui::mainColour(5));
      platform::scrollDown(l.listTop, 1, l.listBottom - 1, right, 1, blank);
      break;
    case CursorRedraw::Page: {
      // Every list row is cleared: the redraw starts at the first row shown.
      const Cursor& c = mainLoop.cursor;
      views::redrawOutboundWindow(c.index - c.offset, 0, mainLoop.markedCount);
      break;
    }
  }
  highlightCurrentRow();
}

template <typename Move>
void move(Move&& action) {
  Cursor before = mainLoop.cursor;
  applyRedraw(action(mainLoop.cursor), before);
}

// A notch of the wheel: three rows, as three arrow keys.
void scrollList(bool down) {
  for (int i = 0; i < ui::WHEEL_ROWS; ++i) {
    if (down)
      move([](Cursor& c) { return cursorDown(c, nodeCount(), listPage()); });
    else
      move([](Cursor& c) { return cursorUp(c); });
  }
}

void toggleMark() {
  if (outbound::nodes.empty()) return;
  auto& entry = outbound::nodes[mainLoop.cursor.index];
  entry.marked = entry.marked ? 0 : 1;
  mainLoop.markedCount += entry.marked ? 1 : -1;
  highlightCurrentRow();
}

void clickOnRow() {
  platform::hideMousePointer();
  unhighlightCurrentRow();
  int row = ui::inputHandover.clickRow;
  if (row < layout().listBottom && row >= layout().listTop)
    cursorToRow(mainLoop.cursor, row - layout().listTop, nodeCount());
  highlightCurrentRow();
  platform::showMousePointer();
}

void goToAddress(int first) {
  const auto& nodes = outbound::nodes;
  auto full = [](std::string_view typed) -> std::optional<std::string> {
    if (auto address = ftn::parseAddressText(typed, true)) return ftn::formatAddress(*address);
    return std::nullopt;
  };
  auto addressAt = [&nodes](int i) { return ftn::formatAddress(outbound::addressOf(nodes[i])); };
  std::optional<int> row = ui::askGoTo(first, nodeCount(), mainLoop.cursor.index, full, addressAt);
  if (!row) return;
  move([&row](Cursor& c) { return cursorToIndex(c, *row, nodeCount(), listPage()); });
}

void repaintEverything() {
  platform::repaintScreen();
  redrawNodeList();
}

void confirmTermination() {
  if (ui::messageBox("BREAK", "Terminate TALMIR ?", 35, 0, ui::MSG_QUESTION) != 1) return;
  // The event manager's changes live in memory only. A save that is left
  // undone keeps the program running, so nothing is lost by a slip.
  if (scheduler::schedulesUnsaved() &&
      ui::messageBox("WARNING", "Schedules changed, save them ?", 40, 0, ui::MSG_QUESTION) == 1 &&
      !scheduler::askSaveEvents())
    return;
  mainLoop.terminate = true;
}

void switchReminderOff() {
  views::outboundView.remindOn = false;
  views::drawMailReminder();
}

// Reads the whole outbound at once, rescan flag or not; the mailer is told
// as after any change of the operator's.
void forceRescan() {
  outbound::scanOutbound();
  refreshAfterScan();
  core::writeLog("~Forced rescan (key)");
  core::appState.outboundChanged[core::ORIGIN_INTERACTIVE] = true;
}

struct KeyAction {
  uint32_t code;
  void (*run)();
};

// Extended keys by their scan codes, the few command characters by their
// own; typed letters and digits have codes of their own (see keyCode).
const KeyAction keyTable[] = {
    {0x50, [] { move([](Cursor& c) { return cursorDown(c, nodeCount(), listPage()); }); }},
    {0x48, [] { move([](Cursor& c) { return cursorUp(c); }); }},
    {0x20, toggleMark},
    {0x51, [] { move([](Cursor& c) { return cursorPageDown(c, nodeCount(), listPage()); }); }},
    {0x49, [] { move([](Cursor& c) { return cursorPageUp(c, listPage()); }); }},
    {0x4F, [] { move([](Cursor& c) { return cursorEnd(c, nodeCount(), listPage()); }); }},
    {0x47, [] { move([](Cursor& c) { return cursorHome(c); }); }},
    {0x2B, enlargeListWindow},
    {0x2D, shrinkListWindow},
    {0x08, forceRescan},
    {0x43, switchReminderOff},
    {0x1E, [] { history::showHistory('a'); }},
    {0x17, [] { history::showHistory('i'); }},
    {0x18, [] { history::showHistory('o'); }},
    {0x19, pollDialog},
    {0x13, [] { views::nodeFilesDialog(views::FILES_REQUEST); }},
    {0x1F, [] { views::nodeFilesDialog(views::FILES_SEND); }},
    {0x23, [] { views::nodeFilesDialog(views::FILES_HOLD); }},
    {0x32, showMacroMenu},
    {0x01, toggleActivityWindow},
    {0x0D, contextMenu},
    {0x53, detailView},
    {0x44, mainMenu},
    {0x52, mainMenu},
    {0x3B, ui::showHelp},
    {'?', ui::showHelp},
    {0x1B, confirmTermination},
    {ui::CTRL_C_CODE, confirmTermination},
    {ui::CTRL_L_CODE, repaintEverything},
    {ui::CLICK_CODE, clickOnRow},
    {ui::RIGHT_CLICK_CODE, [] {
       clickOnRow();
       contextMenu();
     }},
    {ui::WHEEL_UP_CODE, [] { scrollList(false); }},
    {ui::WHEEL_DOWN_CODE, [] { scrollList(true); }},
};

}  // namespace

void dispatchKey(uint32_t code) {
  if (ui::isTypedCode(code)) {
    const int ch = static_cast<int>(code - ui::TYPED_CODE);
    if (ui::opensGoTo(ch) && !outbound::nodes.empty()) goToAddress(ch);
    return;
  }
  for (const auto& key : keyTable) {
    if (key.code == code) {
      key.run();
      return;
    }
  }
}

}  // namespace talmir::app
