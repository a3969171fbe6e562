// Mailer lines for the monitor's tests: a table of two lines, history on, a
// clock the test sets, and every finished session collected from the sink.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "config/settings.h"
#include "history/session_record.h"
#include "history/status_line.h"
#include "monitor/line_entry.h"
#include "monitor/monitor_hooks.h"
#include "monitor_screens/pipe_view.h"

namespace talmir::testing {

// A status line as the mailer writes it: kind marker, time stamp at offset 2,
// status text at offset 23, line feed.
inline std::string statusLine(const std::string& text, const std::string& stamp = "05 Mar 14:03:22",
                              char kind = '>') {
  std::string line = std::string(1, kind) + " " + stamp + " XEN";
  line.resize(history::STATUS_TEXT_AT, ' ');
  return line + text + "\n";
}

struct EndedSession {
  size_t lineIndex;
  history::SessionRecord record;
};

struct MonitorLines {
  std::mutex mutex;
  std::vector<EndedSession> ended;
  int64_t now = 1000000;

  void install(const std::vector<config::PipeDef>& pipes) {
    config::settings.historyOn = true;
    monitor::initLines(pipes);
    monitor::monitorHooks = {};
    monitor::monitorHooks.nowSeconds = [this] { return now; };
    monitor::monitorHooks.sessionEnded = [this](const monitor::LineEntry& line,
                                                const history::SessionRecord& record) {
      std::lock_guard lock(mutex);
      ended.push_back({static_cast<size_t>(&line - monitor::lines.data()), record});
    };
  }
  void remove() {
    monitor::monitorHooks = {};
    monitor::lines.clear();
    monitor::setShownLine(0);
    config::settings = config::Settings{};
  }
  std::vector<EndedSession> endedSessions() {
    std::lock_guard lock(mutex);
    return ended;
  }
};

inline std::vector<config::PipeDef> twoPipes(const std::string& dir = "/nonexistent/") {
  return {config::PipeDef{dir + "line1", "", "Line one", 1},
          config::PipeDef{dir + "line2", "", "Line two", 2}};
}

}  // namespace talmir::testing
