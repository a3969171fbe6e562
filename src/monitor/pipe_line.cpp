#include "monitor/pipe_line.h"

#include <atomic>
#include <mutex>

#include "config/settings.h"
#include "monitor/event_text.h"
#include "monitor/line_entry.h"
#include "monitor/monitor_hooks.h"
#include "monitor/session_parser.h"
#include "monitor/session_update.h"

namespace talmir::monitor {

namespace {

std::atomic<LineDisplay> lineDisplay{nullptr};

void applyToSession(LineEntry& line, const LineEvent& event) {
  SessionChange change;
  {
    std::lock_guard lock(line.liveLock.mutex);
    change = applyEvent(line.live, event, monitorNow());
  }
  // Outside the live lock: the history append may take its time, and the
  // activity window must not wait for it.
  if (change.ended) {
    change.ended->lineNumber = static_cast<uint16_t>(line.lineNumber);
    if (monitorHooks.sessionEnded) monitorHooks.sessionEnded(line, *change.ended);
  }
  if (change.changed && monitorHooks.lineChanged) monitorHooks.lineChanged();
}

}  // namespace

void handlePipeLine(std::string_view text, size_t lineIndex) {
  if (lineIndex >= lines.size()) return;
  LineEntry& line = lines[lineIndex];
  std::lock_guard feed(line.feedLock.mutex);
  if (config::settings.historyOn)
    if (auto event = parseStatusLine(text)) applyToSession(line, *event);
  if (LineDisplay display = lineDisplay.load()) display(text, lineIndex);
}

void handleLineEvent(const LineEvent& event, std::string_view source, size_t lineIndex) {
  if (lineIndex >= lines.size()) return;
  LineEntry& line = lines[lineIndex];
  std::lock_guard feed(line.feedLock.mutex);
  if (config::settings.historyOn) applyToSession(line, event);
  if (LineDisplay display = lineDisplay.load()) display(eventStatusLine(event, source), lineIndex);
}

void setLineDisplay(LineDisplay display) { lineDisplay.store(display); }

}  // namespace talmir::monitor
