#include "commands/command_hooks.h"

namespace talmir::commands {

CommandHooks commandHooks;

}  // namespace talmir::commands
