// What batch commands ask of subsystems that sit above this one (the main
// loop's mail reminder, the history file). Their owners set the hooks when
// they start; a command whose hook is unset does nothing and says so in the log.
#pragma once

#include <functional>

#include "history/cut_mode.h"

namespace talmir::commands {

struct CommandHooks {
  // Switches the mail reminder and redraws it at once.
  std::function<void(bool on)> setMailReminder;
  // Keeps the sessions of the last `amount` days or the last `amount` sessions.
  std::function<void(history::HistoryCutMode mode, unsigned amount)> cutHistory;
  // Reads binkd's log into the history from where the last reading
  // stopped; answers a result code.
  std::function<int()> importBinkdLog;
};

extern CommandHooks commandHooks;

}  // namespace talmir::commands
