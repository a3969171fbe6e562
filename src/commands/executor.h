// The one executor of command lines: external programs, macros, scripts and
// batch commands, whoever asks (command line, menus, triggers, schedules).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"

namespace talmir::commands {

// Macros and scripts that run each other stop at this depth.
constexpr int MAX_NESTING_DEPTH = 16;
// Most command lines one run of macros and scripts (the outermost one and
// all it calls) may run; past it the run stops, logged and noted as a failure.
constexpr int MAX_COMMANDS_PER_RUN = 10000;
// Longest line of a script; longer lines are skipped whole.
constexpr size_t SCRIPT_LINE_MAX = 299;
// Most words a batch command line is split into.
constexpr size_t COMMAND_WORDS_MAX = 254;

struct ExecutorState {
  int lastChildResult = 0;  // status of the last Spawned program, 0 after a Start
  int nestingDepth = 0;     // macros and scripts running inside each other now
  int commandsInRun = 0;    // command lines the outermost macro or script has run so far
  bool runStopped = false;  // the run went past its budget: nothing more runs in it
  // Set after a waited child when the node list was rebuilt; the main loop redraws and clears it.
  bool outboundRedrawDue = false;
};

extern ExecutorState executorState;

// Answers the line's result: a Spawned program's exit status (0 after a
// Start), a batch command's result code, RC_FILE_PROBLEM for a macro or script
// that could not be run, 0 otherwise.
int runCommandLine(std::string_view line, core::CommandOrigin origin);

// False when the configuration file cannot be opened or the nesting limit
// stopped it; true otherwise, also when no block has that name (which is
// logged and noted as a failure).
bool runMacro(std::string_view name, core::CommandOrigin origin);

// False when the file cannot be opened or the nesting limit stopped it.
bool runScript(std::string_view path, core::CommandOrigin origin);

// The words of a batch command line: split at blanks and tabs, at most COMMAND_WORDS_MAX.
std::vector<std::string> splitCommandWords(std::string_view line);

int lastChildResult();

}  // namespace talmir::commands
