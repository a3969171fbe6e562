#include "app/triggers.h"

#include <cstdio>

#include "commands/executor.h"
#include "config/settings.h"
#include "core/app_state.h"
#include "core/log.h"
#include "platform/files.h"
#include "ui/colours.h"

namespace talmir::app {

TriggerState triggerState;

namespace {

// A file that cannot be deleted would fire its trigger at every tick.
void deleteOrWait(size_t index, const std::string& path) {
  if (platform::removeFile(path)) return;
  std::string reason = platform::lastErrorText();
  char text[400];
  std::snprintf(text, sizeof text,
                "+Trigger file %.200s cannot be deleted (%.80s): not fired again until it is gone",
                path.c_str(), reason.c_str());
  core::writeLog(text, ui::mainColour(2));
  triggerState.waitingForRemoval[index] = true;
}

}  // namespace

bool triggerDue() {
  const auto& triggers = config::settings.triggers;
  for (size_t i = 0; i < triggers.size(); ++i) {
    const bool waiting = i < triggerState.waitingForRemoval.size() && triggerState.waitingForRemoval[i];
    if (!waiting && platform::pathExists(platform::resolvePath(triggers[i].semaphoreFile))) return true;
  }
  return false;
}

void runTriggers() {
  const auto& triggers = config::settings.triggers;
  triggerState.waitingForRemoval.resize(triggers.size(), false);
  for (size_t i = 0; i < triggers.size(); ++i) {
    std::string path = platform::resolvePath(triggers[i].semaphoreFile);
    if (!platform::pathExists(path)) {
      triggerState.waitingForRemoval[i] = false;
      continue;
    }
    if (triggerState.waitingForRemoval[i]) continue;
    char text[80];
    std::snprintf(text, sizeof text, "+Triggering %-40.40s...", triggers[i].command.c_str());
    core::writeLog(text, ui::mainColour(2));
    deleteOrWait(i, path);
    commands::runCommandLine(triggers[i].command, core::ORIGIN_EVENT);
    core::writeLog("+Trigger completed", ui::mainColour(2));
  }
}

}  // namespace talmir::app
