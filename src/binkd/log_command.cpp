#include "binkd/log_command.h"

#include "config/settings.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "history/history_file.h"
#include "monitor/line_entry.h"
#include "platform/clock.h"

namespace talmir::binkd {

ImportSetup configuredSetup() {
  ImportSetup setup;
  setup.logPath = config::settings.binkdLog;
  setup.historyPath = history::historyFilePath();
  for (const auto& line : monitor::lines) setup.lineNumbers.push_back(static_cast<uint16_t>(line.lineNumber));
  setup.now = platform::localDateTime();
  return setup;
}

std::string importProblem(const ImportReport& report, const ImportSetup& setup) {
  switch (report.result) {
    case ImportResult::OK:
      return "";
    case ImportResult::NO_LOG:
      return "-Cannot read binkd's log " + setup.logPath;
    case ImportResult::HISTORY_FAILED:
      return "-Cannot update the history file " + setup.historyPath;
    case ImportResult::POSITION_DAMAGED:
      return "-Not a position in binkd's log: " + positionFilePath(setup.historyPath) +
             " (remove it to read the whole log again)";
    case ImportResult::POSITION_NOT_WRITTEN:
      return "-Cannot write " + positionFilePath(setup.historyPath);
  }
  return "";
}

int importConfiguredLog() {
  if (config::settings.binkdLog.empty()) {
    core::logProblem("-BINKDLOG: no BinkdLog in the configuration");
    return core::RC_CONFIG_MISSING_PARAMETER;
  }
  ImportSetup setup = configuredSetup();
  ImportRun run;
  ImportReport report = importBinkdLog(run, setup);
  for (const auto& note : report.notes) core::logProblem(note);  // each a loss of sessions
  std::string problem = importProblem(report, setup);
  if (!problem.empty()) {
    core::logProblem(problem);
    return core::RC_FILE_PROBLEM;
  }
  core::writeLog("-BINKDLOG: " + std::to_string(report.recorded) + " sessions recorded from " +
                 setup.logPath);
  return core::RC_OK;
}

}  // namespace talmir::binkd
