#include "monitor/pipe_line.h"

#include <atomic>
#include <mutex>

#include "config/settings.h"
#include "monitor/line_entry.h"
#include "monitor/monitor_hooks.h"
#include "monitor/session_parser.h"

namespace talmir::monitor {

namespace {

std::atomic<LineDisplay> lineDisplay{nullptr};

void parseIntoSession(LineEntry& line, std::string_view text) {
  ParseOutcome outcome;
  {
    std::lock_guard lock(line.liveLock.mutex);
    outcome = parseStatusLine(line.live, text, monitorNow());
  }
  // Outside the live lock: the history append may take its time, and the
  // activity window must not wait for it.
  if (outcome.ended) {
    outcome.ended->lineNumber = static_cast<uint16_t>(line.lineNumber);
    if (monitorHooks.sessionEnded) monitorHooks.sessionEnded(line, *outcome.ended);
  }
  if (outcome.changed && monitorHooks.lineChanged) monitorHooks.lineChanged();
}

}  // namespace

void handlePipeLine(std::string_view text, size_t lineIndex) {
  if (lineIndex >= lines.size()) return;
  LineEntry& line = lines[lineIndex];
  std::lock_guard feed(line.feedLock.mutex);
  if (config::settings.historyOn) parseIntoSession(line, text);
  if (LineDisplay display = lineDisplay.load()) display(text, lineIndex);
}

void setLineDisplay(LineDisplay display) { lineDisplay.store(display); }

}  // namespace talmir::monitor
