#include "commands/executor.h"

#include <cstdio>
#include <cstring>

#include "commands/batch_commands.h"
#include "commands/external_program.h"
#include "config/config_reader.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "core/run_outcome.h"
#include "core/text.h"
#include "platform/files.h"

namespace talmir::commands {

ExecutorState executorState;

namespace {

// The configuration reader's line limit; macro bodies live in that file.
constexpr size_t MACRO_LINE_MAX = 254;

bool startsWithIgnoringCase(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && core::equalsIgnoringCase(text.substr(0, word.size()), word);
}

std::string_view skipSpace(std::string_view text) {
  size_t i = text.find_first_not_of(" \t");
  return i == std::string_view::npos ? std::string_view{} : text.substr(i);
}

std::string_view trimEnd(std::string_view text) {
  size_t end = text.find_last_not_of(" \t\r\n");
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// Reads one line without its line end. A line longer than `max` is read to
// its end and marked too long, so that its tail never runs as a line of its own.
bool readLine(std::FILE* file, std::string& line, size_t max, bool& tooLong) {
  line.clear();
  tooLong = false;
  char buffer[512];
  bool any = false;
  while (std::fgets(buffer, sizeof buffer, file)) {
    any = true;
    size_t n = std::strlen(buffer);
    bool ended = n > 0 && buffer[n - 1] == '\n';
    // Only what can tell the line apart is kept: a line without end takes no memory without end.
    if (line.size() <= max + 1) line.append(buffer, ended ? n - 1 : n);
    if (ended) break;
  }
  if (line.size() <= max + 1 && !line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > max) tooLong = true;
  return any;
}

void logSkippedLine(const std::string& line) {
  char text[120];
  std::snprintf(text, sizeof text, "-Line too long, skipped: %.40s...", line.c_str());
  core::logProblem(text);
}

// Keeps the depth of macros and scripts running inside each other.
struct NestingLevel {
  NestingLevel() {
    if (executorState.nestingDepth++ == 0) {  // the outermost macro or script: a new budget
      executorState.commandsInRun = 0;
      executorState.runStopped = false;
    }
  }
  ~NestingLevel() { --executorState.nestingDepth; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
};

bool nestingAllowed(const char* what, std::string_view name) {
  if (executorState.nestingDepth < MAX_NESTING_DEPTH) return true;
  char text[160];
  std::snprintf(text, sizeof text, "-Nesting deeper than %d, %s %.80s not run", MAX_NESTING_DEPTH, what,
                std::string(name).c_str());
  core::logProblem(text);
  core::noteFailure(core::RC_INVALID_COMMAND);
  return false;
}

// Inside macros and scripts every line counts against the run's budget, so
// that a macro calling itself twice per level cannot run without end.
bool withinBudget() {
  if (executorState.nestingDepth == 0) return true;
  if (executorState.runStopped) return false;
  if (++executorState.commandsInRun <= MAX_COMMANDS_PER_RUN) return true;
  executorState.runStopped = true;
  char text[96];
  std::snprintf(text, sizeof text, "-Macro or script run stopped after %d commands", MAX_COMMANDS_PER_RUN);
  core::logProblem(text);
  core::noteFailure(core::RC_INVALID_COMMAND);
  return false;
}

// The name in a block's header line "macro name, description".
std::string_view headerName(std::string_view header) {
  header = header.substr(0, header.find_first_of(";\r\n"));
  size_t blank = header.find(' ');
  if (blank == std::string_view::npos) return {};
  std::string_view rest = header.substr(blank + 1);
  return rest.substr(0, rest.find(','));
}

// Runs the body lines up to "endmacro" or the end of the file.
void runMacroBody(std::FILE* file, core::CommandOrigin origin) {
  std::string line;
  bool tooLong = false;
  while (!executorState.runStopped && readLine(file, line, MACRO_LINE_MAX, tooLong)) {
    if (startsWithIgnoringCase(line, "endmacro")) return;
    std::string_view text = skipSpace(line);
    // Empty and comment lines are layout, not commands.
    if (text.empty() || text[0] == ';') continue;
    if (tooLong) {
      logSkippedLine(line);
      continue;
    }
    runCommandLine(line, origin);
  }
}

}  // namespace

std::vector<std::string> splitCommandWords(std::string_view line) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (words.size() < COMMAND_WORDS_MAX) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string_view::npos) break;
    size_t end = line.find_first_of(" \t", pos);
    words.emplace_back(line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    pos = end;
  }
  return words;
}

int runCommandLine(std::string_view line, core::CommandOrigin origin) {
  if (!withinBudget()) return core::RC_INVALID_COMMAND;
  line = skipSpace(line);
  if (isExternalProgramLine(line)) {
    runExternalProgram(parseExternalProgram(line), origin);
    return executorState.lastChildResult;
  }
  if (startsWithIgnoringCase(line, "execmacro")) {
    bool ran = runMacro(line.size() > 10 ? line.substr(10) : std::string_view{}, origin);
    return ran ? core::RC_OK : core::RC_FILE_PROBLEM;
  }
  if (startsWithIgnoringCase(line, "execscript")) {
    bool ran = runScript(line.size() > 11 ? line.substr(11) : std::string_view{}, origin);
    return ran ? core::RC_OK : core::RC_FILE_PROBLEM;
  }
  return runBatchCommand(splitCommandWords(line), origin);
}

bool runMacro(std::string_view name, core::CommandOrigin origin) {
  name = trimEnd(skipSpace(name));
  if (!nestingAllowed("macro", name)) return false;
  std::FILE* file = config::openConfiguration();
  if (!file) return false;
  NestingLevel level;
  std::string line;
  bool tooLong = false, found = false;
  while (!executorState.runStopped && readLine(file, line, MACRO_LINE_MAX, tooLong)) {
    if (!startsWithIgnoringCase(line, "macro") || !core::equalsIgnoringCase(headerName(line), name)) continue;
    found = true;
    runMacroBody(file, origin);
  }
  std::fclose(file);
  if (!found) {
    char text[96];
    std::snprintf(text, sizeof text, "-Macro %.40s not found", std::string(name).c_str());
    core::logProblem(text);
    core::noteFailure(core::RC_INVALID_COMMAND);
  }
  return true;
}

bool runScript(std::string_view path, core::CommandOrigin origin) {
  std::string name(trimEnd(skipSpace(path)));
  if (!nestingAllowed("script", name)) return false;
  std::FILE* file = name.empty() ? nullptr : platform::openRegularFileStream(platform::resolvePath(name));
  if (!file) {
    char text[120];
    std::snprintf(text, sizeof text, "-Script %.80s cannot be read", name.c_str());
    core::logProblem(text);
    core::noteFailure(core::RC_FILE_NOT_EXIST);
    return false;
  }
  NestingLevel level;
  std::string line;
  bool tooLong = false;
  while (!executorState.runStopped && readLine(file, line, SCRIPT_LINE_MAX, tooLong)) {
    std::string_view text = std::string_view(line).substr(0, line.find(';'));
    text = skipSpace(text);
    if (text.size() < 3) continue;
    if (tooLong) {
      logSkippedLine(line);
      continue;
    }
    runCommandLine(text, origin);
  }
  std::fclose(file);
  return true;
}

int lastChildResult() { return executorState.lastChildResult; }

}  // namespace talmir::commands
