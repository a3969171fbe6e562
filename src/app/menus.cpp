#include "app/menus.h"

#include <cstdio>
#include <functional>

#include "app/main_loop.h"
#include "app/menu_rows.h"
#include "commands/executor.h"
#include "commands/external_program.h"
#include "config/settings.h"
#include "core/app_state.h"
#include "core/result_codes.h"
#include "core/system_error.h"
#include "core/run_outcome.h"
#include "ftn/address.h"
#include "history_screens/history_list.h"
#include "monitor_screens/pipe_view.h"
#include "nodelist_screens/node_lookup.h"
#include "outbound/busy_flags.h"
#include "outbound/dial_counters.h"
#include "outbound/dir_cache.h"
#include "outbound/node_entry.h"
#include "outbound/mailer_state.h"
#include "outbound/operations.h"
#include "outbound/scanner.h"
#include "outbound/stale_flags.h"
#include "scheduler_screens/event_manager.h"
#include "terminal/console.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/edit_line.h"
#include "ui/help_about.h"
#include "ui/input_dialog.h"
#include "ui/input_thread.h"
#include "ui/list_selector.h"
#include "ui/main_screen.h"
#include "ui/message_box.h"
#include "ui/window.h"
#include "views/address_entry.h"
#include "views/detail_view.h"
#include "views/node_files_dialog.h"
#include "views/outbound_window.h"
#include "views/readdress_dialog.h"

namespace talmir::app {

namespace {

views::ScreenLayout& layout() { return views::outboundView.layout; }
bool noNodes() { return outbound::nodes.empty(); }
outbound::NodeEntry& currentNode() { return outbound::nodes[mainLoop.cursor.index]; }

bool ask(const char* title, const std::string& text, int width) {
  return ui::messageBox(title, text, width, 0, ui::MSG_QUESTION) == 1;
}
void tell(const char* title, const std::string& text, int width) {
  ui::messageBox(title, text, width, 0, ui::MSG_NOTICE);
}
std::string whom() { return mainLoop.markedCount ? "marked Nodes" : "this node"; }

void clearAllMarks() {
  for (auto& node : outbound::nodes) node.marked = 0;
  mainLoop.markedCount = 0;
}

// Kill on the marked nodes, or the current one. Only a kill of all mail
// takes a node out of the list, so only it may walk the marks.
void killMail(int kind, const std::string& question, int width) {
  const bool onMarked = kind == outbound::KILL_ALL;
  if (noNodes() || !ask("WARNING", question, width)) {
    if (onMarked && mainLoop.markedCount) {
      clearAllMarks();
      redrawListInPlace();
    }
    return;
  }
  if (onMarked && mainLoop.markedCount) {
    std::vector<size_t> emptied;
    outbound::DirectoryCache listings;  // each directory read once for all the marked nodes
    for (size_t i = 0; i < outbound::nodes.size(); ++i) {
      if (!outbound::nodes[i].marked) continue;
      bool leftList = false;
      outbound::killNodeMail(i, kind, &listings, &leftList);
      if (leftList) emptied.push_back(i);
    }
    mainLoop.markedCount -= static_cast<int>(emptied.size());
    outbound::removeNodeEntries(std::move(emptied));
    clearAllMarks();
    core::appState.outboundChanged[core::ORIGIN_INTERACTIVE] = true;
  } else if (int rc = outbound::killNodeMail(mainLoop.cursor.index, kind); rc != core::RC_OK) {
    tell("WARNING", core::failureText(rc), 50);
    if (rc == core::RC_FILE_PROBLEM) core::appState.outboundChanged[core::ORIGIN_INTERACTIVE] = true;
  } else {
    core::appState.outboundChanged[core::ORIGIN_INTERACTIVE] = true;
  }
  redrawListInPlace();
}

void killAll() {
  char text[64];
  std::snprintf(text, sizeof text, "Kill ALL mail for %s ?", whom().c_str());
  killMail(outbound::KILL_ALL, text, 50);
}

void changeMail(char letter, const char* word) {
  if (noNodes()) return;
  char text[80];
  std::snprintf(text, sizeof text, "Change all mail for %s to %s ?", whom().c_str(), word);
  // Mail the mailer never sends would wait unseen: the question says so.
  if (const char* unsent = config::flavourNeverSent(letter))
    std::snprintf(text, sizeof text, "%s never sends %s mail, change anyway ?", config::mailerName(), unsent);
  if (!ask("CHANGE", text, 60)) {
    clearAllMarks();
    redrawListInPlace();
    return;
  }
  if (mainLoop.markedCount) {
    for (auto& node : outbound::nodes) {
      if (!node.marked) continue;
      if (outbound::changeFlavour(node, letter) == core::RC_OK) {
        node.marked = 0;
        --mainLoop.markedCount;
      }
    }
    clearAllMarks();
    core::appState.outboundChanged[core::ORIGIN_INTERACTIVE] = true;
  } else {
    int rc = outbound::changeFlavour(currentNode(), letter);
    if (rc != core::RC_OK)
      tell("WARNING", core::failureText(rc), 40);
    else
      core::appState.outboundChanged[core::ORIGIN_INTERACTIVE] = true;
  }
  redrawListInPlace();
}

void clearCounters(char which) {
  if (noNodes()) return;
  int rc = outbound::resetDialCounters(currentNode(), which);
  if (rc == core::RC_NODE_BUSY)
    tell("WARNING", core::failureText(rc), 40);
  else if (rc != core::RC_OK)
    tell("Information", "Nothing found to delete", 50);
  else
    core::appState.outboundChanged[core::ORIGIN_INTERACTIVE] = true;
  redrawListInPlace();  // the row's Tried count and hold as they are now
}

uint16_t pointOf(const ftn::FtnAddress& a) { return a.point == ftn::ADDRESS_UNSET ? 0 : a.point; }

void readdressMail() {
  if (noNodes()) return;
  ftn::FtnAddress target;
  if (views::askReaddress(target) != 0) {
    // What readdressNode would refuse is said before the question, not after it.
    const ftn::FtnAddress source = outbound::addressOf(currentNode());
    const bool same = target.zone == source.zone && target.net == source.net && target.node == source.node &&
                      pointOf(target) == pointOf(source);
    const int refused = same                         ? core::RC_IDENTICAL_ADDRESSES
                        : target.zone != source.zone ? core::RC_ZONE_MUST_MATCH
                                                     : core::RC_OK;
    if (refused != core::RC_OK) {
      tell("WARNING", core::resultMessage(refused), 50);
    } else if (ask("WARNING", "Really rename mail packet(s) ?", 40)) {
      int rc = outbound::readdressNode(currentNode(), target, mainLoop.cursor.index);
      if (rc != core::RC_OK)
        tell("WARNING", core::failureText(rc), 50);
      else
        core::appState.outboundChanged[core::ORIGIN_INTERACTIVE] = true;
    }
  }
  ui::closeWindow(ui::screen.infoWindow);
  redrawListInPlace();
}

ui::ListItem item(const char* text, uint8_t key) { return ui::ListItem{text, key}; }
ui::ListItem separator() { return ui::ListItem{"-", ui::SEPARATOR_KEY}; }

void lockKeyboard() {
  std::string password;
  auto buttons = ui::okCancelButtons();
  if (ui::inputDialog("Lock keyboard", "Password:", password, LOCK_PASSWORD_MAX, LOCK_PASSWORD_MAX, buttons,
                      ui::FIELD_PASSWORD) == 1) {
    mainLoop.lockPassword = password;
    mainLoop.keyboardLocked = true;
  }
}

void openEventManager() {
  int rc = scheduler::openEventManager();
  if (rc == core::RC_NO_SCHEDULES || rc == core::RC_MEMORY) tell("Information", core::resultMessage(rc), 50);
}

// Runs commands for the operator: what they could not do is shown as well
// as logged (the first failure they noted).
void runForOperator(const std::function<void()>& run) {
  core::resetRunOutcome();
  run();
  const int code = core::runExitCode();
  core::resetRunOutcome();
  if (code != core::RC_OK) tell("WARNING", core::failureText(code), 50);
}

void runLineForOperator(const std::string& line) {
  runForOperator([&line] {
    const int code = commands::runCommandLine(line, core::ORIGIN_INTERACTIVE);
    // A Spawned program answers its exit status, which its log line reports.
    if (!commands::isExternalProgramLine(line)) core::noteFailure(code);
  });
}

void inputCommand() {
  std::string command;
  auto buttons = ui::okButton();
  if (ui::inputDialog("Execute", "Command:", command, 80, 30, buttons, 0) == 0) return;
  if (!command.empty()) runLineForOperator(command);
}

void switchPipe() {
  if (app::menuRows.lines.empty()) return;
  ui::ListItems rows;
  for (size_t i = 0; i < app::menuRows.lines.size(); ++i)
    rows.push_back(ui::ListItem{app::menuRows.lines[i], static_cast<uint8_t>(i == 0 ? 'a' : i)});
  if (ui::selectFromList(rows, 5, 5, 0, ui::colourSets.menu, ui::LIST_TITLE, "LINES:", "") == 0) return;
  int chosen = ui::selectorShared.lastChoice;
  monitor::setShownLine(chosen > 0 ? static_cast<size_t>(chosen - 1) : 0);
  monitor::clearPipeView();
  views::drawPipeSeparator(layout().listBottom, monitor::shownLine());
}

void blankListBorderRow(int role) {
  int row = layout().listBottom;
  int cols = ui::screen.cols;
  ui::fillArea(1, row, cols - 1, row, ui::mainColour(role));
  uint8_t bar[] = {0xBA, 0};
  ui::writeText(0, row, reinterpret_cast<const char*>(bar), ui::mainColour(9));
  ui::writeText(cols - 1, row, reinterpret_cast<const char*>(bar), ui::mainColour(9));
}

}  // namespace

void enlargeListWindow() {
  auto& l = layout();
  if (l.pipeBottom - 1 <= l.listBottom) return;
  blankListBorderRow(5);
  views::drawPipeSeparator(l.listBottom + 1, monitor::shownLine());
  ++l.listBottom;
  ++l.pipeTop;
  views::publishPipeArea();
  ui::inputHandover.listBottom = l.listBottom;
  redrawNodeList();
  views::drawScrollBar();
}

void shrinkListWindow() {
  auto& l = layout();
  if (l.listBottom <= 10) return;
  blankListBorderRow(8);
  views::drawPipeSeparator(l.listBottom - 1, monitor::shownLine());
  --l.listBottom;
  --l.pipeTop;
  views::publishPipeArea();
  ui::inputHandover.listBottom = l.listBottom;
  auto& c = mainLoop.cursor;
  if (l.listTop + c.offset >= l.listBottom) {
    --c.offset;
    --c.index;
    highlightCurrentRow();
  }
  views::drawScrollBar();
}

void pollDialog() {
  ui::Window w{.left = 5,
               .top = 5,
               .right = 70,
               .bottom = 12,
               .fillAttr = 0x30,
               .frameAttr = 0x31,
               .frameStyle = ui::BOX_SINGLE};
  ui::openWindow(w);
  ui::writeTitle(w, "POLL:", false);
  ui::writeInWindow(w, 2, 2, "Poll Node:", 0);
  ui::writeInWindow(w, 50, 2, "Flavour:", 0);
  ftn::FtnAddress address;
  while (views::askNodeAddress(w, views::AddressField{14, 2, 30}, address)) {
    if (outbound::isBusy(address)) {
      tell("Information", "Node is busy.", 60);
      continue;
    }
    char flavour = ui::selectFlavour();
    if (flavour) {
      char line[64];
      std::snprintf(line, sizeof line, "POLL %s %c", ftn::formatAddress(address).c_str(), flavour);
      runLineForOperator(line);
    }
    break;
  }
  ui::closeWindow(ui::screen.infoWindow);
  ui::closeWindow(w);
}

void detailView() {
  if (noNodes()) return;
  // The view marks the outbound changed itself, only when it changed it.
  int rc = views::openDetailView(mainLoop.cursor.index);
  if (rc != core::RC_OK) tell("Information", core::resultMessage(rc), 40);
}

void showMacroMenu() {
  if (app::menuRows.macros.empty()) return;
  ui::ListItems rows;
  for (const auto& row : app::menuRows.macros) rows.push_back(ui::ListItem{row, 0});
  for (size_t i = 0; i < rows.size(); ++i) rows[i].key = static_cast<uint8_t>(i + 1);
  if (ui::selectFromList(rows, 5, 5, 0, ui::colourSets.menu, ui::LIST_TITLE, "Available Macros",
                         "Select macro to execute, press ESC to cancel") == 0)
    return;
  const std::string& row = app::menuRows.macros[ui::selectorShared.lastChoice];
  std::string name = row.substr(0, row.find(' '));
  char text[80];
  std::snprintf(text, sizeof text, "Starting macro %s ...", name.c_str());
  ui::addOverviewLine(text, ui::mainColour(2));
  runForOperator([&name] {
    if (!commands::runMacro(name, core::ORIGIN_INTERACTIVE)) core::noteFailure(core::RC_FILE_PROBLEM);
  });
  std::snprintf(text, sizeof text, "Macro %s completed", name.c_str());
  ui::addOverviewLine(text, ui::mainColour(2));
}

std::string staleFlagRow(const outbound::StaleFlag& stale) {
  std::string whose = stale.flag.pid > 0 ? "process " + std::to_string(stale.flag.pid) : "no process id";
  char text[160];
  std::snprintf(text, sizeof text, "%-20s %-14s %s%s", ftn::formatAddress(stale.node).c_str(),
                outbound::namePart(stale.flag.path).c_str(), whose.c_str(), stale.flag.ours ? " (TALMIR)" : "");
  return text;
}

// A flag whose process is gone makes binkd refuse the node's sessions, mail
// or not: every such flag is listed, then removed after one question.
void clearStaleFlags() {
  std::vector<outbound::StaleFlag> stale = outbound::findStaleFlags();
  if (stale.empty()) {
    tell("Information", "No stale busy flags found", 40);
    return;
  }
  ui::ListItems rows;
  for (const auto& flag : stale) rows.push_back(ui::ListItem{staleFlagRow(flag), 0});
  ui::selectFromList(rows, 0, 0, 10, ui::colourSets.menu, ui::LIST_TITLE | ui::LIST_CENTRE | ui::LIST_PLAIN_TEXT,
                     "Stale busy flags (their process is gone)", "ENTER or ESC: go on");
  if (!ask("WARNING", "Remove " + std::to_string(stale.size()) + " stale busy flags ?", 44)) return;
  size_t removed = 0;
  for (const auto& flag : stale) removed += outbound::removeStaleFlag(flag.node, flag.flag) ? 1 : 0;
  if (removed != 0) core::appState.outboundChanged[core::ORIGIN_INTERACTIVE] = true;
  if (removed != stale.size())
    tell("Information", std::to_string(stale.size() - removed) + " flags were not removed (see the log)", 50);
}

void mainMenu() {
  static ui::ListItems menu = {
      item("Create &Poll for node", 'p'),
      item("Create H&old for node", 'o'),
      item("&Send Files to node  ", 's'),
      item("R&equest Files       ", 'e'),
      item("Execu&te Macro       ", 't'),
      item("Inp&ut Command       ", 'u'),
      item("&Lookup Nodelist     ", 'l'),
      item("Event &Manager       ", 'm'),
      item("&Display History     ", 'd'),
      item("S&witch pipe         ", 'w'),
      item("Clear stale &flags   ", 'f'),
      separator(),
      item("Lock &Keyboard       ", 'k'),
      item("A&bout TALMIR        ", 'b'),
      item("E&xit Program        ", 'x'),
  };
  static ui::ListItems historyKinds = {
      item("&Inbound calls ", 'i'),
      item("&Outbound calls", 'o'),
      item("&All calls     ", 'a'),
  };
  menu[8].type = ui::ENTRY_SUBMENU;
  menu[8].submenu = &historyKinds;
  menu[13].type = ui::ENTRY_ACTION;
  menu[13].action = ui::showAbout;
  auto place = ui::placePopup(menu);
  switch (ui::selectFromList(menu, place.left, place.top, 0, ui::colourSets.menu, ui::LIST_MENU, "", "")) {
    case 'p':
      pollDialog();
      break;
    case 'o':
      views::nodeFilesDialog(views::FILES_HOLD);
      break;
    case 's':
      views::nodeFilesDialog(views::FILES_SEND);
      break;
    case 'e':
      views::nodeFilesDialog(views::FILES_REQUEST);
      break;
    case 't':
      showMacroMenu();
      break;
    case 'u':
      inputCommand();
      break;
    case 'l':
      nodelist::runLookupDialog();
      break;
    case 'd':
      history::showHistory(static_cast<char>(ui::selectorShared.lastChoice));
      break;
    case 'm':
      openEventManager();
      break;
    case 'w':
      switchPipe();
      break;
    case 'f':
      clearStaleFlags();
      break;
    case 'k':
      lockKeyboard();
      break;
    case 'x':
      platform::pushKey(platform::charKey(0x1B));
      break;
    default:
      break;
  }
}

void contextMenu() {
  if (noNodes()) return;
  static ui::ListItems counters = {
      item("Clear &no-connect counter    ", 'n'),
      item("Clear &failed-connect counter", 'f'),
      item("Clear &all counters          ", 'a'),
  };
  static ui::ListItems menu = {
      item("De&tail View             ", 't'),
      separator(),
      item("Kill &all Mail           ", 'a'),
      item("Kill Re&quests only      ", 'q'),
      item("Kill &Mail only          ", 'm'),
      separator(),
      item("Change Mail to &Normal   ", 'n'),
      item("Change Mail to &Crash    ", 'c'),
      item("Change Mail to &Hold     ", 'h'),
      item("Change Mail to &Direct   ", 'd'),
      item("Change Mail to &Immediate", 'i'),
      separator(),
      item("&Freeze Mail             ", 'f'),
      item("Unfree&ze Mail           ", 'z'),
      separator(),
      item("Dia&l Counters           ", 'l'),
      item("&Readdress Mail          ", 'r'),
  };
  menu[15].type = ui::ENTRY_SUBMENU;
  menu[15].submenu = &counters;
  auto place = ui::placePopup(menu);
  uint8_t choice =
      ui::selectFromList(menu, place.left, place.top, 0, ui::colourSets.context, ui::LIST_MENU, "", "");
  switch (choice) {
    case 'a':
      killAll();
      break;
    case 'q':
      killMail(outbound::KILL_REQUESTS, "Kill all filerequests to this node ?", 50);
      break;
    case 'm':
      killMail(outbound::KILL_MAIL, "Kill only mail for this node ?", 46);
      break;
    case 'n':
      changeMail('n', "Normal");
      break;
    case 'c':
      changeMail('c', "Crash");
      break;
    case 'h':
      changeMail('h', "Hold");
      break;
    case 'd':
      changeMail('d', "Direct");
      break;
    case 'i':
      changeMail('i', "Immediate");
      break;
    case 'f':
      changeMail('x', "Freeze");
      break;
    case 'z':
      changeMail('z', "Unfreeze");
      break;
    case 'l':
      clearCounters(static_cast<char>(ui::selectorShared.lastChoice));
      break;
    case 'r':
      readdressMail();
      break;
    case 't':
      detailView();
      break;
    default:
      break;
  }
}

}  // namespace talmir::app
