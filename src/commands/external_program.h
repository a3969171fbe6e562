// Spawn and Start lines: what they ask for, and running them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"

namespace talmir::commands {

struct ExternalProgram {
  bool wait = false;        // Spawn waits, Start does not
  bool windowed = false;    // option "WIN"
  bool foreground = false;  // option "FG"
  bool shell = false;       // "*": an interactive shell
  std::string commandText;  // for the shell: "/c" and this; for "*": the shell's arguments
  std::string title;        // "TALMIR-" and the text, or "TALMIR-Shell"
};

// True when `line` (leading white space skipped) begins with Spawn or Start.
bool isExternalProgramLine(std::string_view line);

// The request of a Spawn or Start line. An options word is a first word made of
// "/" and the options WIN and FG only, in any case ("/WIN/FG", "/fg"); any
// other first word, such as an absolute path, is part of the command.
ExternalProgram parseExternalProgram(std::string_view line);

// Runs it: Spawn waits and sets lastChildResult, then rescans when the rescan
// flag was touched meanwhile; Start returns at once.
void runExternalProgram(const ExternalProgram& program, core::CommandOrigin origin);

}  // namespace talmir::commands
