#include "views/outbound_window.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string_view>

#include "config/settings.h"
#include "core/text.h"
#include "monitor/line_entry.h"
#include "monitor_screens/pipe_view.h"
#include "outbound/node_entry.h"
#include "outbound/node_status.h"
#include "outbound/outbound_state.h"
#include "platform/files.h"
#include "ui/colours.h"
#include "ui/help_about.h"
#include "ui/main_screen.h"
#include "ui/window.h"
#include "views/node_row.h"

namespace talmir::views {

OutboundView outboundView;

namespace {

constexpr uint8_t REMINDER_ATTR = 0x8B;
constexpr int STATS_VALUE_OFFSET = 12;
constexpr int STATS_LABEL_OFFSET = 2;
// "Last schedule:" is wider than the other labels; its value follows it.
constexpr int LAST_SCHEDULE_OFFSET = 17;

int cols() { return ui::screen.cols; }
int rows() { return ui::screen.rows; }
const ScreenLayout& layout() { return outboundView.layout; }
uint8_t role(int position) { return ui::mainColour(position); }

void putGlyph(int col, int row, uint8_t ch, uint8_t attr) {
  ui::writeText(col, row, std::string(1, static_cast<char>(ch)), attr);
}

void writeFormatted(int col, int row, uint8_t attr, const char* format, long long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, value);
  ui::writeText(col, row, buf, attr);
}

void drawPanels() {
  const int s = layout().statsLeft;
  // The panels lie inside the frame: rows 2..5, up to the right frame column.
  ui::fillArea(1, 2, s, 5, role(1));
  ui::fillArea(s + 1, 2, cols() - 1, 5, role(3));
  ui::drawLine(s, 2, s, 6, role(9), 0xB3);
  ui::drawLine(1, 6, cols() - 2, 6, role(9), 0xCD);
  putGlyph(0, 6, 0xCC, role(9));
  putGlyph(cols() - 1, 6, 0xB9, role(9));
  putGlyph(s, 1, 0xD1, role(9));
  putGlyph(s, 6, 0xCF, role(9));
}

void drawHeadings() {
  const int s = layout().statsLeft;
  ui::writeText(4, 1, "Overview", role(10));
  ui::writeText(s + 4, 1, "Statistics", role(10));
  ui::writeText(4, 6, "Outbound View", role(10));
  ui::writeText(cols() - 10, 6, "\x1B \x1A \x1D", role(6));
  ui::writeText(s + STATS_LABEL_OFFSET, 2, "Nodes  :", role(3));
  ui::writeText(s + STATS_LABEL_OFFSET, 3, "Files  :", role(3));
  ui::writeText(s + STATS_LABEL_OFFSET, 4, "Size   :", role(3));
  ui::writeText(s + STATS_LABEL_OFFSET, 5, "Last schedule:", role(3));
}

void drawLastSchedule() {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%12.12s", outboundView.lastSchedule.c_str());
  ui::writeText(layout().statsLeft + LAST_SCHEDULE_OFFSET, 5, buf, role(4));
}

// Added up once per scan (or removal of an entry), not on every redraw.
const ListTotals& currentTotals() {
  ShownTotals& shown = outboundView.totals;
  const auto& nodes = outbound::nodes;
  if (!shown.known || shown.scans != outbound::outboundState.scans ||
      shown.totals.nodes != int(nodes.size())) {
    shown.totals = listTotals(nodes);
    shown.scans = outbound::outboundState.scans;
    shown.known = true;
  }
  return shown.totals;
}

void drawStatistics() {
  const ListTotals& totals = currentTotals();
  const int col = layout().statsLeft + STATS_VALUE_OFFSET;
  writeFormatted(col, 2, role(4), "%5lld", totals.nodes);
  writeFormatted(col, 3, role(4), "%5lld", static_cast<long long>(totals.files));
  writeFormatted(col, 4, role(4), "%5lld K", static_cast<long long>(totals.bytes / 1024));
  drawLastSchedule();
}

// Writes the rows from the first entry shown; answers how many it wrote.
int drawRows(int currentIndex, int cursorRow) {
  const auto& nodes = outbound::nodes;
  const int first = std::max(0, currentIndex - cursorRow);
  int row = layout().listTop;
  for (size_t i = static_cast<size_t>(first); i < nodes.size() && row < layout().listBottom; ++i)
    drawNodeRow(i, row++, role(5));
  return row - layout().listTop;
}

}  // namespace

void initOutboundLayout() {
  outboundView.layout =
      computeLayout(rows(), cols(), config::settings.snoop, config::settings.pipeWindowSize);
  publishPipeArea();
}

void publishPipeArea() { monitor::setPipeArea(layout().pipeTop, layout().pipeBottom); }

void drawTitle() {
  const std::string title = ui::programTitle();
  ui::writeText(std::max(0, (cols() - static_cast<int>(title.size())) / 2), 0, title, role(16));
}

void drawOutboundFrame() {
  ui::drawLine(0, 0, cols() - 1, 0, role(16), ' ');
  ui::drawBox(0, 1, cols() - 1, rows() - 2, role(9), ui::BOX_DOUBLE);
  drawTitle();
  drawPanels();
  drawHeadings();
  ui::fillArea(1, 7, cols() - 1, 7, role(5));
  ui::fillArea(1, layout().listBottom + 1, cols() - 1, rows() - 3, role(8));
  ui::showStatus(MAIN_STATUS_TEXT);
  drawPipeSeparator(layout().listBottom);
  drawScrollBar();
}

std::string missingOutbound() {
  std::string dir = config::settings.outboundDir;
  if (dir.empty() || platform::isDirectory(dir)) return std::string();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

void redrawOutboundWindow(int currentIndex, int cursorRow, int markedCount) {
  ui::hidePointer();
  drawStatistics();
  drawMailReminder();
  ui::writeText(1, 7, columnHeaderText(cols()), role(7));
  int written = 0;
  if (outbound::nodes.empty())
    ui::writeText(1, layout().listTop, emptyListText(cols(), missingOutbound()), role(6));
  else
    written = drawRows(currentIndex, cursorRow);
  // Rows below the last one written keep nothing of an earlier, longer list.
  const int blankFrom = layout().listTop + std::max(written, outbound::nodes.empty() ? 1 : 0);
  if (blankFrom <= layout().listBottom - 1)
    ui::fillArea(1, blankFrom, cols() - 1, layout().listBottom - 1, role(5));
  drawMarkedCount(markedCount);
  ui::showPointer();
}

std::string formatNodeRow(size_t index) {
  return formatNodeRow(outbound::nodes, index, RowFormat{cols(), config::settings.always4d});
}

void drawNodeRow(size_t index, int screenRow, uint8_t attr) {
  if (index >= outbound::nodes.size()) return;
  if (!outbound::nodes[index].fileDate) outbound::readEntryDate(outbound::nodes[index]);
  ui::writeText(1, screenRow, formatNodeRow(index), attr);
}

void readShownDates(int currentIndex, int cursorRow) {
  auto& nodes = outbound::nodes;
  const size_t first = static_cast<size_t>(std::max(0, currentIndex - cursorRow));
  const size_t rows = static_cast<size_t>(std::max(0, layout().listBottom - layout().listTop));
  for (size_t i = first; i < nodes.size() && i < first + rows; ++i)
    if (!nodes[i].fileDate) outbound::readEntryDate(nodes[i]);
}

void drawMailReminder() {
  if (outboundView.remindOn)
    ui::writeText(cols() - 5, 2, "Mail", REMINDER_ATTR);
  else
    ui::writeText(cols() - 5, 2, "    ", role(3));
}

void setMailReminder(bool on) {
  outboundView.remindOn = on;
  if (!ui::mainScreenHidden()) drawMailReminder();
}

void drawScrollBar() {
  const int col = cols() - 1;
  const uint8_t attr = role(6);
  putGlyph(col, layout().listTop - 1, 0x1E, attr);
  for (int row = layout().listTop; row <= layout().listBottom - 2; ++row) putGlyph(col, row, 0xB1, attr);
  putGlyph(col, layout().listBottom - 1, 0x1F, attr);
}

void drawPipeSeparator(int row, size_t lineIndex) {
  ui::drawLine(1, row, cols() - 1, row, role(9), 0xCD);
  putGlyph(0, row, 0xCC, role(9));
  putGlyph(cols() - 1, row, 0xB9, role(9));
  ui::writeText(4, row, "Pipe View: ", role(10));
  if (!config::settings.snoop)
    ui::writeText(13, row, " (inactive)", role(10));
  else if (lineIndex < monitor::lines.size())
    ui::writeText(15, row, monitor::lines[lineIndex].description, role(10));
  ui::writeText(cols() - 10, row, "+/-", role(10));
}

void drawMarkedCount(int markedCount) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", markedCount);
  ui::writeText(MARKED_COUNT_COLUMN, rows() - 1, buf, role(16));
}

void showLastSchedule(const std::string& name) {
  outboundView.lastSchedule = core::cutText(name, LAST_SCHEDULE_MAX);
  if (!ui::mainScreenHidden()) drawLastSchedule();
}

}  // namespace talmir::views
