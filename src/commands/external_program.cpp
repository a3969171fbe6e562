#include "commands/external_program.h"

#include <algorithm>
#include <cstdio>

#include "commands/executor.h"
#include "core/log.h"
#include "core/text.h"
#include "outbound/rescan_flag.h"
#include "outbound/scanner.h"
#include "platform/process.h"

namespace talmir::commands {

namespace {

std::string_view skipSpace(std::string_view text) {
  size_t i = text.find_first_not_of(" \t");
  return i == std::string_view::npos ? std::string_view{} : text.substr(i);
}

// True when every "/"-separated piece of `word` is made of the options WIN and FG.
bool isOptionsWord(std::string_view word) {
  if (word.size() < 2 || word[0] != '/') return false;
  std::string upper = core::toUpper(word);
  size_t i = 0;
  while (i < upper.size()) {
    if (upper[i] == '/') ++i;
    else if (upper.compare(i, 3, "WIN") == 0) i += 3;
    else if (upper.compare(i, 2, "FG") == 0) i += 2;
    else return false;
  }
  return true;
}

platform::ChildTerminal terminalFor(const ExternalProgram& program) {
  if (core::appState.batchMode) return platform::ChildTerminal::INHERIT;
  // On the interactive screen only a child in the foreground gets the terminal.
  return program.foreground || program.shell ? platform::ChildTerminal::HANDOVER
                                             : platform::ChildTerminal::NONE;
}

platform::ChildSpec childSpecFor(const ExternalProgram& program) {
  platform::ChildSpec child;
  child.argv = program.shell ? platform::interactiveShell(splitCommandWords(program.commandText))
                            : platform::shellCommand(program.commandText, program.title);
  child.terminal = terminalFor(program);
  return child;
}

// The child may have changed the outbound and said so through the rescan flag.
void rescanAfterChild() {
  outbound::RescanFlagStatus status;
  if (outbound::rescanFlagChanged(status) != 1) return;
  outbound::scanOutbound();
  outbound::rememberRescanFlagTime(status);
  executorState.outboundRedrawDue = true;
}

}  // namespace

bool isExternalProgramLine(std::string_view line) {
  line = skipSpace(line);
  if (line.size() < 5) return false;
  std::string_view word = line.substr(0, 5);
  return core::equalsIgnoringCase(word, "Spawn") || core::equalsIgnoringCase(word, "Start");
}

ExternalProgram parseExternalProgram(std::string_view line) {
  line = skipSpace(line);
  ExternalProgram program;
  program.wait = core::equalsIgnoringCase(line.substr(0, 5), "Spawn");
  std::string_view text = skipSpace(line.substr(std::min<size_t>(5, line.size())));
  std::string_view first = text.substr(0, text.find_first_of(" \t"));
  if (isOptionsWord(first)) {
    std::string options = core::toUpper(first);
    program.windowed = options.find("WIN") != std::string::npos;
    program.foreground = options.find("FG") != std::string::npos;
    text = skipSpace(text.substr(first.size()));
  }
  program.title = "TALMIR-";
  if (!text.empty() && text[0] == '*') {
    program.shell = true;
    program.commandText = std::string(text.substr(1));
    program.title += "Shell";
  } else {
    program.commandText = std::string(text);
    program.title += program.commandText;
  }
  return program;
}

void runExternalProgram(const ExternalProgram& program, core::CommandOrigin origin) {
  (void)origin;  // a child program gets no origin of its own; its effects show through the rescan flag
  executorState.lastChildResult = 0;
  platform::ChildSpec child = childSpecFor(program);
  if (!program.wait) {
    platform::startDetached(child);
    return;
  }
  bool started = false;
  executorState.lastChildResult = platform::runAndWait(child, &started);
  if (!started) {
    char text[160];
    std::snprintf(text, sizeof text, "-Spawn: could not start %.100s", child.argv[0].c_str());
    core::logProblem(text);
  } else if (executorState.lastChildResult != 0) {
    // A schedule or macro that goes on after it must not look as if all went well.
    char text[200];
    std::snprintf(text, sizeof text, "-Spawn: %.100s ended with code %d", program.commandText.c_str(),
                  executorState.lastChildResult);
    core::logProblem(text);
  }
  rescanAfterChild();
}

}  // namespace talmir::commands
