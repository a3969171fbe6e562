// The batch command interpreter: one command word and its parameters.
#pragma once

#include <string>
#include <vector>

#include "core/app_state.h"

namespace talmir::commands {

// `words` holds the command word and its parameters (no program name).
// Answers the result code; 0 when the command ran. Nothing is reported here.
int executeBatchCommand(const std::vector<std::string>& words, core::CommandOrigin origin);

// executeBatchCommand, with a failure reported through fatalError: in batch
// mode that ends the program with the code, in auto mode it is logged and
// the code answered.
int runBatchCommand(const std::vector<std::string>& words, core::CommandOrigin origin);

}  // namespace talmir::commands
