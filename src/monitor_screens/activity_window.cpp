#include "monitor_screens/activity_window.h"

#include <algorithm>
#include <cstdio>

#include "core/text.h"
#include "monitor/monitor_hooks.h"
#include "charset/cp437.h"
#include "ui/colours.h"
#include "ui/main_screen.h"
#include "ui/window.h"

namespace talmir::monitor {

namespace {

constexpr int HEADING_ROLE = 7;
constexpr int BODY_ROLE = 8;
constexpr uint8_t RULE = 0xC4;
constexpr int RUNNING_WIDTH = 26;
constexpr int RUNNING_BACK = 28;    // the running text starts at window column cols - 28
constexpr int SEND_RECV_BACK = 21;  // "SEND...RECV" starts at window column cols - 21
constexpr int BAND_ROWS = 3;

// The drawing thread's alone.
struct ActivityWindow {
  ui::Window window;
  bool open = false;
};

ActivityWindow activity;

const std::string& lineHeading() {
  static const std::string text =
      charset::utf8ToCp437("───LINE─────────SESSION ACTIVITY─────RUNNING──SPEED──────");
  return text;
}

const std::string& transferHeading() {
  static const std::string text = charset::utf8ToCp437("SEND────────RECV───");
  return text;
}

int cols() { return ui::screen.cols; }

// Writes `text` at window column `column` of window row `row`.
void put(int column, int row, const std::string& text, int role) {
  ui::writeText(activity.window.left + column, activity.window.top + row, text, ui::mainColour(role));
}

void drawRule(int row, int role) {
  ui::drawLine(1, activity.window.top + row, cols() - 2, activity.window.top + row, ui::mainColour(role),
               RULE);
}

void drawFrame() {
  drawRule(0, HEADING_ROLE);
  put(0, 0, lineHeading(), HEADING_ROLE);
  put(cols() - SEND_RECV_BACK, 0, transferHeading(), HEADING_ROLE);
  for (size_t i = 0; i < lines.size(); ++i) drawRule(BAND_ROWS * static_cast<int>(i) + BAND_ROWS, BODY_ROLE);
}

void drawBands() {
  const int64_t now = monitorNow();
  for (size_t i = 0; i < lines.size(); ++i) {
    LiveState state = liveSnapshot(lines[i]);
    int band = BAND_ROWS * static_cast<int>(i);
    put(0, band + 1, activityStateRow(lines[i].description, state, now, cols()), BODY_ROLE);
    put(ACTIVITY_STATISTICS_COLUMN, band + 2, activityStatisticsRow(state, cols()), BODY_ROLE);
  }
}

std::string activityText(const LiveState& state) {
  char text[64];
  if (state.sessionState == SESSION_IDLE) {
    std::snprintf(text, sizeof text, "%-20s", "Waiting for call");
  } else {
    const auto& a = state.session.address;
    std::snprintf(text, sizeof text, "%3s %d:%d/%d.%d",
                  state.sessionState == SESSION_INCOMING ? "IN " : "OUT", a.zone, a.net, a.node, a.point);
  }
  return text;
}

// Names are the remote's: whatever they hold is shown as plain text.
std::string transferName(uint16_t kind, const std::string& name) {
  return kind == TRANSFER_NONE ? std::string("     NOTHING") : core::visibleText(core::toUpper(name));
}

std::string runningText(const LiveState& state) {
  char text[64];
  std::snprintf(text, sizeof text, "%12.12s  %12.12s", transferName(state.sendKind, state.sendName).c_str(),
                transferName(state.receiveKind, state.receiveName).c_str());
  return text;
}

}  // namespace

bool activityWindowOpen() { return activity.open; }

int activityWindowTop(int rows, size_t lineCount) {
  return rows - 3 - BAND_ROWS * static_cast<int>(lineCount);
}

bool openActivityWindow() {
  if (activity.open) return true;
  int top = activityWindowTop(ui::screen.rows, lines.size());
  if (top < 1 || cols() < RUNNING_BACK + 2) return false;
  activity.window = ui::Window{.left = 1,
                               .top = static_cast<uint16_t>(top),
                               .right = static_cast<uint16_t>(cols() - 1),
                               .bottom = static_cast<uint16_t>(ui::screen.rows - 3),
                               .fillAttr = ui::mainColour(BODY_ROLE),
                               .frameAttr = ui::mainColour(BODY_ROLE),
                               .frameStyle = ui::BOX_NONE};
  ui::openWindow(activity.window);
  drawFrame();
  drawBands();
  activity.open = true;
  return true;
}

void closeActivityWindow() {
  if (!activity.open) return;
  activity.open = false;
  ui::closeWindow(activity.window);
}

void drawActivityWindow() {
  if (!activity.open || !ui::mainScreenShown()) return;
  drawBands();
}

std::string activityStateRow(const std::string& description, const LiveState& state, int64_t now, int cols) {
  const bool idle = state.sessionState == SESSION_IDLE;
  int64_t elapsed = idle || state.sessionStart == 0 ? 0 : std::max<int64_t>(0, now - state.sessionStart);
  char text[160];
  std::snprintf(text, sizeof text, "%-10.10s    %-22.22s  %02lld:%02lld  %6u", description.c_str(),
                activityText(state).c_str(), static_cast<long long>(elapsed / 60),
                static_cast<long long>(elapsed % 60), idle ? 0u : static_cast<unsigned>(state.session.speed));
  std::string row(text);
  row.resize(static_cast<size_t>(std::max(0, cols - 2)), ' ');
  if (cols - RUNNING_BACK >= 0)
    row.replace(static_cast<size_t>(cols - RUNNING_BACK), RUNNING_WIDTH, runningText(state));
  return row;
}

std::string activityStatisticsRow(const LiveState& state, int cols) {
  char text[128];
  if (state.sessionState == SESSION_IDLE) {
    std::snprintf(text, sizeof text, "------ Task is idle, no statistics available --------");
  } else {
    const auto& s = state.session;
    std::snprintf(
        text, sizeof text, "Sent: %03d / %12llu b   Rcvd: %03d / %12llu b", s.mailSent + s.filesSent,
        static_cast<unsigned long long>(s.mailBytesSent) + s.fileBytesSent, s.mailReceived + s.filesReceived,
        static_cast<unsigned long long>(s.mailBytesReceived) + s.fileBytesReceived);
  }
  std::string row(text);
  // Blanks to the window's end: an idle row is shorter than a session's.
  row.resize(static_cast<size_t>(std::max(0, cols - 2 - ACTIVITY_STATISTICS_COLUMN)), ' ');
  return row;
}

}  // namespace talmir::monitor
