#include "app/shell_mode.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/startup.h"
#include "config/config_reader.h"
#include "config/cost_table.h"
#include "config/settings.h"
#include "core/app_state.h"
#include "core/result_codes.h"
#include "outbound/dir_cache.h"
#include "outbound/node_entry.h"
#include "outbound/outbound_state.h"
#include "outbound/scanner.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "report/queue_report.h"
#include "report/session_report.h"

namespace talmir::app {

namespace {

[[noreturn]] void endWith(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(code);
}

[[noreturn]] void refuse(const char* word, const std::string& reason) {
  std::fprintf(stderr, "talmir %s: %s\n", word, reason.c_str());
  endWith(core::RC_BAD_PARAMETER);
}

void setUpRun() {
  core::appState.instanceId = platform::millisecondCounter();
  std::set_new_handler([] {
    std::fputs("talmir: out of memory\n", stderr);
    std::_Exit(core::RC_MEMORY);
  });
  core::appState.startDirectory = platform::currentDirectory();
  core::appState.batchMode = true;
  core::appState.autoMode = false;
  // The listing shows sizes, and looks without changing anything.
  core::appState.verbose = true;
  outbound::outboundState.lookOnly = true;
  if (auto value = platform::environmentVariable("TALMIR")) {
    core::appState.configFromEnvironment = true;
    core::appState.configDirectory = *value;
    if (core::appState.configDirectory.empty() || core::appState.configDirectory.back() != '/')
      core::appState.configDirectory += '/';
  }
}

void loadOrEnd() {
  if (loadConfiguration()) {
    auto& settings = config::settings;
    core::appState.outboundMask = settings.outboundDir + "*";
    core::appState.outboundParent = outboundParentOf(settings.outboundDir);
    settings.historyPath = historyFilePath(settings.historyPath, core::appState.startDirectory);
    return;
  }
  std::string places = core::appState.startDirectory;
  if (core::appState.configFromEnvironment) places += " and " + core::appState.configDirectory;
  std::fprintf(stderr, "talmir: configuration file not found: looked for %s (in any case) in %s\n",
               config::CONFIG_FILE_NAME, places.c_str());
  endWith(core::RC_FILE_NOT_EXIST);
}

int listQueue(const report::ShellRequest& request, report::Output& out) {
  outbound::scanOutbound();
  outbound::DirectoryCache listings = outbound::takeScanListings();
  int64_t now = platform::epochSeconds();
  auto rows = report::queueRows(outbound::nodes, request.patterns, listings, now);
  if (request.format == report::OutputFormat::JSON)
    report::writeQueueJson(out, rows, now);
  else
    report::writeQueueText(out, rows, now);
  return core::RC_OK;
}

int showHistory(const report::ShellRequest& request, report::Output& out) {
  const std::string& path = config::settings.historyPath;
  if (!config::settings.costTableFile.empty()) config::readCostTable(config::settings.costTableFile);
  history::HistoryAccess access;
  if (request.command == report::ShellCommand::HISTORY) {
    access = report::writeSessions(out, path, request.filter, request.format, config::costTable);
  } else {
    report::StatsGroups groups;
    access = report::sumSessions(path, request.filter, request.by, config::costTable, groups);
    if (access != history::HISTORY_FAILED)
      report::writeStats(out, groups, request.format, config::costTable.currency);
  }
  if (access == history::HISTORY_MISSING) {
    std::fprintf(stderr, "talmir: no history file found: %s\n", path.c_str());
    return core::RC_OK;
  }
  if (access == history::HISTORY_FAILED) {
    std::fprintf(stderr, "talmir: cannot read the history file %s (locked, or a file system problem)\n",
                 path.c_str());
    return core::RC_FILE_PROBLEM;
  }
  return core::RC_OK;
}

}  // namespace

void runShellMode(const report::ShellCommandInfo& command, const std::vector<std::string>& arguments) {
  report::ShellRequest request;
  std::string error;
  std::vector<std::string> words(arguments.begin() + 1, arguments.end());
  if (!report::parseShellRequest(command.id, words, request, error)) refuse(command.word, error);
  setUpRun();
  loadOrEnd();
  report::Output out;
  int code = command.id == report::ShellCommand::LIST ? listQueue(request, out) : showHistory(request, out);
  if (!out.finish()) {
    std::fprintf(stderr, "talmir %s: the output could not be written\n", command.word);
    if (code == core::RC_OK) code = core::RC_FILE_PROBLEM;
  }
  endWith(code);
}

}  // namespace talmir::app
