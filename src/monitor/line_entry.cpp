#include "monitor/line_entry.h"

namespace talmir::monitor {

std::vector<LineEntry> lines;

void initLines(const std::vector<config::PipeDef>& pipes) {
  lines.clear();
  for (const auto& pipe : pipes) lines.push_back(LineEntry{pipe});
}

LiveState liveSnapshot(const LineEntry& line) {
  std::lock_guard lock(line.liveLock.mutex);
  return line.live;
}

}  // namespace talmir::monitor
