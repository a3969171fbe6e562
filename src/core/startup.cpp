#include "core/startup.h"

#include <cstdio>
#include <new>

#include "commands/batch_commands.h"
#include "commands/executor.h"
#include "config/config_reader.h"
#include "config/settings.h"
#include "core/app_state.h"
#include "core/interactive.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "core/shutdown.h"
#include "core/tables.h"
#include "core/text.h"
#include "outbound/flags.h"
#include "outbound/scanner.h"
#include "platform/bell.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "scheduler/event_file.h"

namespace talmir::core {

namespace {

constexpr size_t LOGGED_COMMAND_LINE_MAX = 399;

void readEnvironment() {
  auto value = platform::environmentVariable("TALMIR");
  if (!value) return;
  std::printf("\n%s\n", value->c_str());
  appState.configFromEnvironment = true;
  appState.configDirectory = cutText(*value, 254);
  if (appState.configDirectory.empty() || appState.configDirectory.back() != '/')
    appState.configDirectory += '/';
}

void buildSelectionRows() {
  char row[128];
  if (!tables.lines.empty()) {
    tables.lineRows.push_back("&All Lines");
    for (const auto& line : tables.lines) {
      std::snprintf(row, sizeof row, "%-39s", line.description.c_str());
      tables.lineRows.push_back(row);
    }
  }
  for (const auto& macro : tables.macros) {
    std::snprintf(row, sizeof row, "%-14s  %-40s", macro.name.c_str(), macro.description.c_str());
    tables.macroRows.push_back(row);
  }
  // From here on the rows are the only record of the macros.
  tables.macros.clear();
  for (const auto& entry : config::settings.fastSelect) {
    std::snprintf(row, sizeof row, "%-20s", entry.c_str());
    tables.fastSelectRows.push_back(row);
  }
}

[[noreturn]] void runBatchMode(const std::vector<std::string>& arguments) {
  writeLog("-Begin (batch_mode)");
  writeLog(commandLineLogText(arguments));
  if (equalsIgnoringCase(arguments[0], "macro"))
    commands::runMacro(arguments.size() > 1 ? arguments[1] : std::string(), ORIGIN_BATCH);
  else
    commands::runBatchCommand(arguments, ORIGIN_BATCH);
  shutdown(0);
}

}  // namespace

std::string commandLineLogText(const std::vector<std::string>& arguments) {
  std::string text = "-CMDLINE = ";
  for (const auto& argument : arguments) text += argument + ' ';
  return cutText(text, LOGGED_COMMAND_LINE_MAX);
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
    writeLog("-HistoryPath does not exist, setting to default");
    dir = startDirectory;
  } else if (!platform::isDirectory(dir)) {
    dir = startDirectory;
    writeLog("-Bad value for HistoryPath (is a file)");
  }
  if (dir.back() != '/') dir += '/';
  return dir + platform::findEntryIgnoringCase(dir, "TALMIR.HIS");
}

void startProgram(int argc, char** argv) {
  appState.instanceId = platform::millisecondCounter();
  // A table that cannot grow ends the program as a memory failure.
  std::set_new_handler([] {
    std::set_new_handler(nullptr);
    fatalError(RC_MEMORY);
  });
  appState.startDirectory = platform::currentDirectory();
  appState.batchMode = argc > 1;
  appState.autoMode = !appState.batchMode;
  if (appState.batchMode) appState.verbose = false;
  readEnvironment();

  if (!config::readConfiguration()) {
    std::printf("Fatal Error: Configuration file not found\n");
    std::fflush(stdout);
    platform::beep(300, 2000);
    shutdown(0);
  }
  auto& settings = config::settings;
  writeLog(appState.autoMode ? "-BEGIN: (auto_mode)" : "-BEGIN: (batch_mode)");
  if (appState.autoMode && !settings.eventFile.empty()) scheduler::readEventFile(settings.eventFile);

  appState.outboundMask = settings.outboundDir + "*";
  appState.outboundParent = outboundParentOf(settings.outboundDir);
  settings.historyPath = historyFilePath(settings.historyPath, appState.startDirectory);
  buildSelectionRows();
  if (appState.autoMode) startInteractiveScreen();
  // A missing rescan flag leaves the remembered time empty.
  outbound::rememberRescanFlagTime(outbound::readRescanFlagStatus());
  outbound::scanOutbound();

  if (appState.batchMode) runBatchMode(std::vector<std::string>(argv + 1, argv + argc));
  runAutoMode();
}

}  // namespace talmir::core
