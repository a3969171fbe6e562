#include "history_screens/statistics_windows.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "config/cost_table.h"
#include "history/call_cost.h"
#include "history_screens/session_log_window.h"
#include "nodelist_screens/node_lookup.h"
#include "ui/dialogs.h"

namespace talmir::history {

namespace {

constexpr uint8_t TABLE_HEAD_COLOUR = 0x5F;
constexpr uint8_t MARK_COLOUR = 0x9E;
constexpr uint8_t BOX_COLOUR = 0x70;
constexpr uint8_t BOX_INSIDE_COLOUR = 0x71;
constexpr uint8_t BOX_NUMBER_COLOUR = 0x74;

enum StatisticsButton { BUTTON_DONE = 1, BUTTON_NODE_STATS = 2, BUTTON_SESSION_LOG = 3, BUTTON_LOOKUP = 4 };

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The window of the session and of the marked sessions: (4, 0) to (cols - 5, 20), centred.
ui::Window statisticsWindow() {
  ui::Window w;
  w.left = 4;
  w.top = 0;
  w.right = static_cast<uint16_t>(ui::screen.cols - 5);
  w.bottom = 20;
  w.fillAttr = 0x17;
  w.frameAttr = 0x1E;
  ui::centreWindow(w);
  return w;
}

void waitForOk(const ui::Window& w) {
  std::vector<ui::DialogItem> ok = ui::okButton();
  ui::runDialog(ok, w.right - 12, w.bottom - 2, ui::DLG_RUN);
}

std::string transferRow(uint64_t filesIn, uint64_t bytesIn, uint64_t filesOut, uint64_t bytesOut) {
  using ull = unsigned long long;
  return formatted("%05llu %10llu  %05llu %10llu", ull(filesIn), ull(bytesIn), ull(filesOut), ull(bytesOut));
}

std::string costLine(const SessionRecord& r) {
  const config::CostTable& table = config::costTable;
  CostUsed used;
  uint32_t cost = computeCallCost(table, r, &used);
  std::string zone, timetable;
  if (cost != 0 && used.zone < static_cast<int>(table.zones.size())) zone = table.zones[used.zone].name;
  if (cost != 0 && used.timetable < static_cast<int>(table.timetables.size()))
    timetable = table.timetables[used.timetable].name;
  return formatted("Cost: %s %s in zone: %s / %s", table.currency.c_str(), formatAmount(cost).c_str(),
                   zone.c_str(), timetable.c_str());
}

void drawSessionFacts(const ui::Window& w, const SessionRecord& r) {
  const ftn::FtnAddress& a = r.address;
  bool incoming = r.flags & SESSION_FLAG_INCOMING;
  ui::writeInWindow(
      w, 2, 2,
      formatted("Stats for %8s session with:  %u:%u/%u.%u  on Line %3u", incoming ? "incoming" : "outgoing",
                a.zone, a.net, a.node, a.point, r.lineNumber),
      0);
  ui::writeInWindow(w, 2, 4,
                    formatted("Session started at:               %15s for %7s min.", r.timeStamp.c_str(),
                              r.duration.c_str()),
                    0);
  ui::writeInWindow(w, 2, 6, formatted("Connection speed reported:        %u", r.speed), 0);
  if (r.flags & SESSION_FLAG_FAILED) ui::writeInWindow(w, 55, 6, "FAILED", MARK_COLOUR);
  if (r.flags & SESSION_FLAG_SECURE) ui::writeInWindow(w, 63, 6, "SECURE", MARK_COLOUR);
  if (!incoming) ui::writeInWindow(w, 2, 8, costLine(r), 0);
  ui::drawBox(w.left + 2, w.top + 10, w.left + 51, w.top + 18, BOX_COLOUR, ui::BOX_SINGLE);
  ui::fillArea(w.left + 3, w.top + 11, w.left + 51, w.top + 17, BOX_INSIDE_COLOUR);
  ui::writeInWindow(w, 4, 10, "Transfer Stats", BOX_INSIDE_COLOUR);
  SessionTotals one;
  addToTotals(one, r);
  drawTransferTable(w.left + 3, w.top + 11, BOX_COLOUR, BOX_NUMBER_COLOUR, one, false);
}

std::vector<ui::DialogItem> statisticsButtons() {
  const char* labels[] = {"Done", "Node stats", "Session log", "Lookup node"};
  std::vector<ui::DialogItem> buttons;
  for (int i = 0; i < 4; ++i)
    buttons.push_back(ui::DialogItem{.label = labels[i],
                                     .width = 13,
                                     .value = static_cast<uint16_t>(i + 1),
                                     .attr = 0x47,
                                     .focusAttr = 0x4E,
                                     .shadow = 0x48,
                                     .y = static_cast<int16_t>(2 * i),
                                     .flags = ui::DLG_BUTTON});
  return buttons;
}

void showNodeEntry(const nodelist::NodeInfo& info) {
  nodelist::showNodeInfo(info);
  waitForOk(ui::screen.infoWindow);
  ui::closeWindow(ui::screen.infoWindow);
}

}  // namespace

void drawTransferTable(int x, int y, uint8_t label, uint8_t number, const SessionTotals& t,
                       bool withSummary) {
  ui::writeText(x, y, "   Type           In                Out         ", TABLE_HEAD_COLOUR);
  ui::writeText(x + 12, y + 1, "Files     Bytes   Files     Bytes", label);
  ui::writeText(x + 1, y + 3, "Mail:", label);
  ui::writeText(x + 1, y + 4, "File:", label);
  ui::writeText(x + 12, y + 5, "----------------- -----------------", label);
  ui::writeText(x + 1, y + 6, "Summary:", label);
  ui::writeText(x + 12, y + 3, transferRow(t.mailReceived, t.mailBytesReceived, t.mailSent, t.mailBytesSent),
                number);
  ui::writeText(x + 12, y + 4,
                transferRow(t.filesReceived, t.fileBytesReceived, t.filesSent, t.fileBytesSent), number);
  ui::writeText(
      x + 12, y + 6,
      transferRow(t.mailReceived + t.filesReceived, t.mailBytesReceived + t.fileBytesReceived,
                  t.mailSent + t.filesSent, t.mailBytesSent + t.fileBytesSent),
      number);
  if (withSummary)
    ui::writeText(x + 1, y + 8,
                  formatted("Sessions: %llu, Cost: %s %s", static_cast<unsigned long long>(t.sessions), config::costTable.currency.c_str(),
                            formatAmount(t.totalCost).c_str()),
                  label);
}

void showSessionStatistics(const HistoryView& view, const SessionRecord& record) {
  ui::Window w = statisticsWindow();
  ui::openWindow(w);
  ui::writeTitle(w, "Session statistics", false);
  drawSessionFacts(w, record);
  nodelist::NodeInfo info;
  bool found = nodelist::lookupIndex(record.address, info) == nodelist::LOOKUP_FOUND;
  if (found && w.top > 8) nodelist::showNodeInfo(info);
  std::vector<ui::DialogItem> buttons = statisticsButtons();
  for (bool done = false; !done;) {
    switch (ui::runDialog(buttons, w.right - 15, w.bottom - 9, ui::DLG_RUN)) {
      case BUTTON_NODE_STATS:
        showNodeStatistics(view, record, w);
        break;
      case BUTTON_SESSION_LOG:
        showSessionLog(record);
        break;
      case BUTTON_LOOKUP:
        if (found && !ui::isOpen(ui::screen.infoWindow)) showNodeEntry(info);
        break;
      default:
        done = true;  // Done or Escape
    }
  }
  ui::closeWindow(ui::screen.infoWindow);
  ui::closeWindow(w);
}

void showMarkedStatistics(const SessionTotals& t) {
  ui::Window w = statisticsWindow();
  ui::openWindow(w);
  ui::writeTitle(w, "Statistics for selected sessions:", false);
  ui::drawBox(w.left + 5, w.top + 8, w.left + 55, w.top + 18, BOX_COLOUR, ui::BOX_SINGLE);
  ui::fillArea(w.left + 6, w.top + 9, w.left + 55, w.top + 17, BOX_INSIDE_COLOUR);
  drawTransferTable(w.left + 7, w.top + 10, BOX_COLOUR, BOX_NUMBER_COLOUR, t, false);
  ui::writeInWindow(
      w, 5, 2, formatted("Total connection time: %llu:%02u min.", static_cast<unsigned long long>(t.totalSeconds / 60),
                static_cast<unsigned>(t.totalSeconds % 60)),
      0);
  ui::writeInWindow(w, 5, 4,
                    formatted("Sessions:    %llu   (Incoming calls: %llu   Calls out: %llu)",
                              static_cast<unsigned long long>(t.sessions),
                              static_cast<unsigned long long>(t.incomingCalls),
                              static_cast<unsigned long long>(t.outgoingCalls)),
                    0);
  ui::writeInWindow(w, 5, 6, "Total costs: " + formatAmount(t.totalCost), 0);
  waitForOk(w);
  ui::closeWindow(w);
}

void showNodeStatistics(const HistoryView& view, const SessionRecord& record, const ui::Window& over) {
  SessionTotals totals = nodeTotals(view, record.address);
  ui::Window w;
  w.left = static_cast<uint16_t>(over.left + 2);
  w.top = static_cast<uint16_t>(over.top + 8);
  w.right = static_cast<uint16_t>(over.left + 51);
  w.bottom = static_cast<uint16_t>(over.top + 19);
  w.fillAttr = 0x30;
  w.frameAttr = 0x31;
  ui::openWindow(w);
  ui::writeTitle(w, "NODE STATISTICS", false);
  drawTransferTable(over.left + 3, over.top + 9, 0x30, 0x34, totals, true);
  waitForOk(w);
  ui::closeWindow(w);
}

}  // namespace talmir::history
