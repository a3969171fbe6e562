#include "app/binkd_wiring.h"

#include "binkd/log_command.h"
#include "binkd/log_follower.h"
#include "binkd/session_excerpt.h"
#include "commands/command_hooks.h"
#include "config/settings.h"
#include "core/shutdown.h"
#include "history/session_log.h"
#include "monitor/line_entry.h"
#include "monitor/monitor_hooks.h"

namespace talmir::app {

namespace {

std::vector<config::PipeDef> binkdLines() {
  std::vector<config::PipeDef> lines;
  for (int i = 1; i <= BINKD_LINES; ++i)
    lines.push_back({"", config::settings.binkdLog, "binkd " + std::to_string(i), static_cast<int16_t>(i)});
  return lines;
}

}  // namespace

void applyBinkdLog() {
  commands::commandHooks.importBinkdLog = binkd::importConfiguredLog;
  auto& settings = config::settings;
  if (settings.binkdLog.empty()) return;
  // Following binkd is for its sessions: they are parsed and recorded.
  settings.historyOn = true;
  if (settings.pipes.empty()) monitor::initLines(binkdLines());
  history::sessionLogSource.readExcerpt = [](const history::SessionRecord& record,
                                             std::vector<std::string>& lines) {
    return binkd::readBinkdExcerpt(config::settings.binkdLog, record, lines);
  };
}

bool startBinkdFollower() {
  if (config::settings.binkdLog.empty() || monitor::lines.empty()) return false;
  // Sessions are recorded by the reading of the log, which another TALMIR
  // run may share, not as the lines see them end.
  monitor::monitorHooks.sessionEnded = nullptr;
  binkd::startLogFollower({binkd::configuredSetup(), {}});
  core::shutdownSteps.stopPipeReaders = [] { binkd::stopLogFollower(); };
  return true;
}

}  // namespace talmir::app
