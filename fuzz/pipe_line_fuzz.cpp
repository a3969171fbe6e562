// Status lines as a mailer, or anything posing as one, may send them: every
// line of the input is read into its event, which the mailer's words give
// back as a plain short line, and goes to one of two mailer lines through the
// parser and the pipe view; the activity window is drawn from what they leave.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "history/status_line.h"
#include "monitor/event_text.h"
#include "monitor/line_entry.h"
#include "monitor/monitor_hooks.h"
#include "monitor/pipe_line.h"
#include "monitor/session_parser.h"
#include "monitor_screens/activity_window.h"
#include "monitor_screens/pipe_view.h"
#include "terminal/console.h"
#include "ui/window.h"

using namespace talmir;

namespace {

void checkLine(const monitor::LineEntry& line) {
  monitor::LiveState s = monitor::liveSnapshot(line);
  if (s.sendName.size() > monitor::TRANSFER_NAME_MAX || s.receiveName.size() > monitor::TRANSFER_NAME_MAX ||
      s.dialledNumber.size() > monitor::DIALLED_NUMBER_MAX || s.sessionState < monitor::SESSION_IDLE ||
      s.sessionState > monitor::SESSION_INCOMING)
    __builtin_trap();
}

void checkEvent(std::string_view text) {
  auto event = monitor::parseStatusLine(text);
  if (!event) return;
  if (event->stamp != history::statusStamp(text)) __builtin_trap();
  const std::string line = monitor::eventStatusLine(*event, " XEN");
  if (line.size() > history::STATUS_TEXT_AT + history::STATUS_TEXT_MAX + 1) __builtin_trap();
  for (size_t i = 0; i + 1 < line.size(); ++i)
    if (static_cast<unsigned char>(line[i]) < 0x20) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string error;
  platform::ConsoleOptions options;
  options.backend = platform::ConsoleBackend::Headless;
  if (!platform::initConsole(options, error)) __builtin_trap();
  ui::initScreen();
  config::settings.historyOn = true;
  monitor::initLines({{"/nonexistent/1", "", "Line one", 1}, {"/nonexistent/2", "", "Line two", 2}});
  monitor::monitorHooks.nowSeconds = [] { return int64_t{1000000}; };
  monitor::monitorHooks.sessionEnded = [](const monitor::LineEntry&, const history::SessionRecord& r) {
    if (r.duration.size() > history::SESSION_DURATION_MAX ||
        r.timeStamp.size() > history::SESSION_TIME_STAMP_MAX)
      __builtin_trap();
  };
  monitor::setPipeArea(14, 15);
  monitor::openActivityWindow();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t index = 0;
  while (!input.empty()) {
    size_t end = input.find('\n');
    std::string_view text = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    checkEvent(text);
    monitor::handlePipeLine(std::string(text) + "\n", index++ % 2);
  }
  monitor::drawActivityWindow();
  for (const auto& line : monitor::lines) checkLine(line);
  return 0;
}
