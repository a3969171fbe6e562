#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/binkd_wiring.h"
#include "app/interactive.h"
#include "app/menu_rows.h"
#include "app/shell_mode.h"
#include "app/usage.h"
#include "bundles/archivers.h"
#include "bundles/bundle_hooks.h"
#include "bundles/bundle_rewrite.h"
#include "commands/batch_commands.h"
#include "commands/command_hooks.h"
#include "commands/executor.h"
#include "config/config_reader.h"
#include "config/cost_table.h"
#include "config/settings.h"
#include "core/app_state.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "core/run_outcome.h"
#include "core/shutdown.h"
#include "core/text.h"
#include "ftn/address.h"
#include "history/history_cut.h"
#include "monitor/line_entry.h"
#include "outbound/bundle_packets.h"
#include "outbound/busy_flags.h"
#include "outbound/mailer_signal.h"
#include "outbound/rescan_flag.h"
#include "outbound/scanner.h"
#include "platform/clock.h"
#include "platform/exit_guard.h"
#include "platform/files.h"
#include "scheduler/event_file.h"
#include "terminal/bell.h"
#include "ui/colours.h"
#include "ui/pick_address.h"
#include "ui/window.h"
#include "views/outbound_window.h"

namespace talmir::app {

namespace {

constexpr size_t LOGGED_COMMAND_LINE_MAX = 399;

void readEnvironment() {
  auto value = platform::environmentVariable("TALMIR");
  if (!value) return;
  core::appState.configFromEnvironment = true;
  core::appState.configDirectory = core::cutText(*value, 254);
  if (core::appState.configDirectory.empty() || core::appState.configDirectory.back() != '/')
    core::appState.configDirectory += '/';
}

void buildSelectionRows() {
  char row[128];
  if (!monitor::lines.empty()) {
    menuRows.lines.push_back("&All Lines");
    for (const auto& line : monitor::lines) {
      std::snprintf(row, sizeof row, "%-39s", line.description.c_str());
      menuRows.lines.push_back(row);
    }
  }
  for (const auto& macro : config::settings.macros) {
    std::snprintf(row, sizeof row, "%-14s  %-40s", macro.name.c_str(), macro.description.c_str());
    menuRows.macros.push_back(row);
  }
  // From here on the rows are the only record of the macros.
  config::settings.macros.clear();
  for (const auto& entry : config::settings.fastSelect) {
    std::snprintf(row, sizeof row, "%-20s", entry.c_str());
    ui::fastSelectRows.push_back(row);
  }
}

// Hands the configured values to the subsystems that interpret them.
void applyConfiguration() {
  auto& settings = config::settings;
  auto own = ftn::parseAddress(settings.ownAddressText, false);
  ftn::ownAddress = {own.zone, own.net, own.node};
  ui::applyColourSettings(settings.colours);
  bundles::applyArchiverCommands(settings.archiverCommands);
  bundles::bundleHooks.runWaited = [](const std::string& line) {
    commands::runCommandLine(line, core::ORIGIN_INTERACTIVE);
    return commands::lastChildResult();
  };
  bundles::bundleHooks.archiverLinesShown = [] { return ui::screen.rows >= 43; };
  outbound::bundlePacketHooks.rewritePackets = bundles::rewriteBundlePackets;
  outbound::bundlePacketHooks.readable = bundles::isReadableBundle;
  monitor::initLines(settings.pipes);
  commands::commandHooks.cutHistory = history::cutHistory;
  applyBinkdLog();
}

// On the screen in auto mode; in batch mode the log file and standard error.
void logReaderWarnings() {
  for (const auto& warning : config::settings.readerWarnings)
    core::appState.autoMode ? core::writeLog('~' + warning) : core::logProblem('-' + warning);
}

[[noreturn]] void runBatchMode(const std::vector<std::string>& arguments) {
  core::writeLog("-Begin (batch_mode)");
  core::writeLog(commandLineLogText(arguments));
  bool macro = core::equalsIgnoringCase(arguments[0], "macro");
  if (macro && arguments.size() < 2)
    core::fatalError(core::RC_TOO_FEW_PARAMETERS);
  else if (macro)
    commands::runMacro(arguments[1], core::ORIGIN_BATCH);
  else
    commands::runBatchCommand(arguments, core::ORIGIN_BATCH);
  // 0 only when everything asked was done.
  core::shutdown(core::runExitCode());
}

[[noreturn]] void configurationNotFound() {
  std::string places = core::appState.startDirectory;
  if (core::appState.configFromEnvironment) places += " and " + core::appState.configDirectory;
  std::fprintf(stderr, "Fatal Error: Configuration file not found: looked for %s (in any case) in %s\n",
               config::CONFIG_FILE_NAME, places.c_str());
  std::fflush(stderr);
  platform::beep(300, 2000);
  core::shutdown(core::RC_FILE_NOT_EXIST);
}

}  // namespace

bool loadConfiguration() {
  config::readerHooks.archiverKnown = [](const std::string& name) {
    return bundles::findArchiver(name) != nullptr;
  };
  if (!config::readConfiguration()) return false;
  applyConfiguration();
  return true;
}

std::string commandLineLogText(const std::vector<std::string>& arguments) {
  std::string text = "-CMDLINE = ";
  for (const auto& argument : arguments) text += argument + ' ';
  return core::cutText(text, LOGGED_COMMAND_LINE_MAX);
}

std::string outboundParentOf(const std::string& outboundDir) {
  // The search starts two characters before the end. Without a drive prefix
  // the root "/" itself may be the parent, so it runs down to the first character.
  for (int i = static_cast<int>(outboundDir.size()) - 2; i >= 0; --i)
    if (outboundDir[i] == '/') return outboundDir.substr(0, i + 1);
  return outboundDir;
}

std::string historyFilePath(const std::string& configured, const std::string& startDirectory) {
  std::string dir = configured;
  if (dir.empty()) {
    dir = startDirectory;
  } else if (!platform::pathExists(dir)) {
    core::logProblem("-HistoryPath does not exist, setting to default");
    dir = startDirectory;
  } else if (!platform::isDirectory(dir)) {
    dir = startDirectory;
    core::logProblem("-Bad value for HistoryPath (is a file)");
  }
  if (dir.back() != '/') dir += '/';
  return dir + platform::findEntryIgnoringCase(dir, "TALMIR.HIS");
}

namespace {

// Help and version are answered before anything is read or logged.
void answerInfoRequest(const std::vector<std::string>& arguments) {
  InfoRequest request = infoRequestOf(arguments);
  if (request == InfoRequest::NONE) return;
  std::string text = request == InfoRequest::HELP ? usageText() : versionLine();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  std::exit(0);
}

}  // namespace

void startProgram(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // --verbose anywhere: every log line on standard error as well.
  const bool verbose = std::erase(arguments, "--verbose") > 0;
  answerInfoRequest(arguments);
  if (!arguments.empty())
    if (const report::ShellCommandInfo* shell = report::findShellCommand(arguments[0]))
      runShellMode(*shell, arguments);
  core::appState.instanceId = platform::millisecondCounter();
  // A table that cannot grow ends the program as a memory failure.
  std::set_new_handler([] {
    std::set_new_handler(nullptr);
    core::fatalError(core::RC_MEMORY);
  });
  core::appState.startDirectory = platform::currentDirectory();
  core::appState.batchMode = !arguments.empty();
  core::appState.autoMode = !core::appState.batchMode;
  // The list shows sizes unless the configuration says "verbose no"; batch runs need none.
  core::appState.verbose = core::appState.autoMode;
  // Quiet for cron when all goes well; the problems on standard error.
  core::logSettings.problemsToStderr = core::appState.batchMode;
  core::logSettings.everythingToStderr = core::appState.batchMode && verbose;
  readEnvironment();

  // Busy flags this process holds go on every way out it can catch; then
  // the mailer hears of a change not yet announced (every batch run's, and
  // one an EXIT in a macro cut short).
  platform::installExitSignals();
  core::shutdownSteps.releaseBusyFlags = [] {
    outbound::releaseAllHolds();
    bool unannounced = false;
    for (auto& changed : core::appState.outboundChanged) unannounced = changed.exchange(false) || unannounced;
    if (unannounced) outbound::signalMailer();
  };
  if (!loadConfiguration()) configurationNotFound();
  auto& settings = config::settings;
  core::writeLog(core::appState.autoMode ? "-BEGIN: (auto_mode)" : "-BEGIN: (batch_mode)");
  if (core::appState.autoMode && !settings.eventFile.empty()) scheduler::readEventFile(settings.eventFile);
  if (core::appState.autoMode && !settings.costTableFile.empty())
    config::readCostTable(settings.costTableFile);

  core::appState.outboundMask = settings.outboundDir + "*";
  core::appState.outboundParent = outboundParentOf(settings.outboundDir);
  settings.historyPath = historyFilePath(settings.historyPath, core::appState.startDirectory);
  buildSelectionRows();
  if (const std::string missing = views::missingOutbound(); !missing.empty())
    core::logProblem("-Outbound " + missing + " does not exist");
  if (core::appState.autoMode) startInteractiveScreen();
  logReaderWarnings();
  // A missing rescan flag leaves the remembered time empty.
  outbound::rememberRescanFlagTime(outbound::readRescanFlagStatus());
  outbound::scanOutbound();

  if (core::appState.batchMode) runBatchMode(arguments);
  runAutoMode();
}

}  // namespace talmir::app
