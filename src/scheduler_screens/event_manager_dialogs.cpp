#include "scheduler_screens/event_manager_dialogs.h"

#include <cstdint>
#include <limits>
#include <string>

#include "config/settings.h"
#include "core/result_codes.h"
#include "core/system_error.h"
#include "core/text.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "scheduler/event_file.h"
#include "scheduler/schedule.h"
#include "scheduler/schedule_actions.h"
#include "ui/dialogs.h"
#include "ui/edit_line.h"
#include "ui/input_dialog.h"
#include "ui/message_box.h"

namespace talmir::scheduler {

namespace {

constexpr int MESSAGE_WIDTH = 50;
constexpr int FILE_NAME_MAX = 255;
constexpr int FILE_NAME_WIDTH = 50;
constexpr int DELAY_FIELD = 5;

void tell(const char* title, const std::string& text) {
  ui::messageBox(title, text, MESSAGE_WIDTH, 0, ui::MSG_NOTICE);
}

// The file-name field starts with the configured event file.
bool askFileName(const char* title, const char* prompt, std::string& name) {
  auto buttons = ui::okButton();
  return ui::inputDialog(title, prompt, name, FILE_NAME_MAX, FILE_NAME_WIDTH, buttons, ui::FIELD_SHOW) != 0;
}

bool readableEventFile(const std::string& path) {
  return platform::isRegularFile(path) && platform::canOpenForReading(path);
}

}  // namespace

bool askDelay(uint32_t id, bool once) {
  if (!scheduleRunnable(id)) return false;
  std::string text;
  auto buttons = ui::okButton();
  if (ui::inputDialog("Delay schedule", "Enter Delay in min:", text, DELAY_FIELD, DELAY_FIELD, buttons, 0) ==
      0)
    return false;
  long minutes = core::readNumber(text);
  if (minutes == 0) return false;
  // The delay is kept in 16 bits and counts forward: a negative one would
  // fire the schedule before its time.
  if (minutes < 0 || minutes > std::numeric_limits<int16_t>::max()) {
    tell("Information", core::resultMessage(core::RC_BAD_PARAMETER));
    return false;
  }
  return delaySchedule(id, static_cast<int16_t>(minutes), once);
}

void askExecuteNow(uint32_t id) {
  std::optional<Schedule> schedule = findScheduleById(id);
  if (!schedule) return;
  if (!scheduleRunnable(id)) {
    tell("Information", core::resultMessage(core::RC_SCHEDULE_BLOCKED));
    return;
  }
  std::string question = "Execute schedule " + schedule->name + " ?";
  if (ui::messageBox("WARNING", question, MESSAGE_WIDTH, 0, ui::MSG_QUESTION) == 1) queueScheduleNow(id);
}

bool askDelete(uint32_t id) {
  if (ui::messageBox("WARNING", "Delete this event ?", MESSAGE_WIDTH, 5, ui::MSG_QUESTION) != 1) return false;
  return deleteScheduleById(id);
}

bool askReadEventFile() {
  std::string name = config::settings.eventFile;
  if (!askFileName("Read Eventfile", "Filename", name)) return false;
  if (!readableEventFile(name)) {
    tell("WARNING", core::resultMessage(core::RC_FILE_NOT_EXIST));
    return false;
  }
  config::settings.eventFile = name;
  readEventFile(name);
  return true;
}

bool askSaveEvents() {
  std::string name = config::settings.eventFile;
  while (askFileName("Save Schedules to file", "Filename:", name)) {
    if (writeEventFile(name)) return true;
    tell("WARNING", core::failureText(core::RC_FILE_PROBLEM));
  }
  return false;
}

}  // namespace talmir::scheduler
