// The dialog of "Edit Event" and "Create new Event": name, condition and
// command lines of one schedule, and for a new one whether it is temporary.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/event_file.h"
#include "scheduler/schedule.h"
#include "scheduler_screens/event_manager.h"
#include "ui/dialogs.h"
#include "ui/edit_line.h"
#include "ui/message_box.h"
#include "ui/text_editor.h"
#include "ui/window.h"

namespace talmir::scheduler {

namespace {

constexpr uint8_t FIELD_ATTR = 0x47;
constexpr uint8_t COMMAND_EDIT_ATTR = 0x74;
constexpr int CONDITION_FIELD_MAX = 250;
constexpr int CONDITION_FIELD_WIDTH = 50;
constexpr const char* COMMANDS_STATUS =
    "Edit commands, F1:delete line, ENTER:insert line, F2:save, ESC:cancel";

ui::Window editorWindow(int left, int top, int right, int bottom) {
  return ui::Window{.left = static_cast<uint16_t>(left),
                    .top = static_cast<uint16_t>(top),
                    .right = static_cast<uint16_t>(right),
                    .bottom = static_cast<uint16_t>(bottom),
                    .fillAttr = 0x70,
                    .frameAttr = 0x71};
}

// Edits one field until it holds text; false on Escape.
bool askField(const ui::Window& dialog, int row, std::string& text, int maxLen, int width) {
  for (;;) {
    if (ui::editLineInWindow(dialog, 13, row, text, maxLen, width, FIELD_ATTR, ui::FIELD_SHOW) ==
        ui::END_CANCEL)
      return false;
    if (!text.empty()) return true;
  }
}

bool blankLine(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// A ";" starts a comment in the event file: such a line would come back cut
// after a save, so it is not taken.
bool fitsTheEventFile(const std::vector<std::string>& lines) {
  auto comment = [](const std::string& line) { return line.find(';') != std::string::npos; };
  if (std::none_of(lines.begin(), lines.end(), comment)) return true;
  ui::messageBox("WARNING", "A \";\" starts a comment in the event file|Put such a command into a script", 50,
                 0, ui::MSG_NOTICE);
  return false;
}

// Edits the command lines in the command window; none when the changes were
// dropped. Empty lines are left out, so that none cuts off the lines after it.
std::optional<std::vector<std::string>> editCommands(const ui::Window& window, const Schedule& schedule) {
  ui::TextBlock block = ui::textBlockFor(ui::TEXT_SLOT_BYTES);
  block.maxLineLen = EVENT_FILE_COMMAND_MAX;
  block.lines = commandLinesToWrite(schedule);
  if (block.lines.size() > block.maxLines) block.lines.resize(block.maxLines);
  for (;;) {
    ui::showStatus(COMMANDS_STATUS);
    uint32_t result = ui::editText(window, block, COMMAND_EDIT_ATTR, 0);
    if ((result & ui::TEXT_DISCARDED) == ui::TEXT_DISCARDED) return std::nullopt;
    std::vector<std::string> kept;
    for (const auto& line : block.lines)
      if (!blankLine(line)) kept.push_back(line);
    if (fitsTheEventFile(kept)) return kept;
  }
}

void storeCommands(Schedule& schedule, std::vector<std::string> lines) {
  schedule.commands.clear();
  for (auto& line : lines) appendCommandLine(schedule, std::move(line));
}

// "Make this Schedule:" Temporary or Global (the default); the choice counts
// also when the dialog is left with Escape.
bool askTemporary(const ui::Window& dialog) {
  ui::writeInWindow(dialog, 2, dialog.bottom - dialog.top - 5, "Make this Schedule:", 0);
  auto choice = [](const char* label, uint16_t value, int16_t y, uint32_t checked) {
    return ui::DialogItem{.label = label,
                          .width = 20,
                          .value = value,
                          .attr = 0x71,
                          .focusAttr = 0x74,
                          .y = y,
                          .group = 0,
                          .flags = ui::DLG_RADIO | checked};
  };
  std::vector<ui::DialogItem> items = {
      choice("Temporary", 1, 0, 0),
      choice("Global", 2, 2, ui::DLG_CHECKED),
      ui::DialogItem{.label = "OK",
                     .width = 10,
                     .value = 3,
                     .attr = 0x47,
                     .focusAttr = 0x4E,
                     .shadow = 8,
                     .x = -25,
                     .y = 3,
                     .flags = ui::DLG_BUTTON},
  };
  ui::runDialog(items, dialog.left + 40, dialog.bottom - 5, ui::DLG_RUN);
  return ui::radioValue(items, 0) == 1;
}

// Name and condition are stored as soon as each is given, so for an existing
// schedule they stay changed even when the dialog is left later.
struct Editing {
  std::optional<uint32_t> id;  // none: a new schedule
  Schedule record;
  bool changed = false;

  void store(const std::function<void(Schedule&)>& change) {
    change(record);
    if (id)
      changed = changeSchedule(*id,
                               [&change](Schedule& s) {
                                 change(s);
                                 return true;
                               }) ||
                changed;
  }
};

bool runEditor(Editing& e, const ui::Window& dialog, ui::Window& commands) {
  std::string name = e.record.name;
  if (!askField(dialog, 3, name, static_cast<int>(SCHEDULE_NAME_MAX), SCHEDULE_NAME_MAX)) return false;
  e.store([&name](Schedule& s) { s.name = name; });
  // The header line of the event file holds name and condition whole.
  int room = std::min<int>(CONDITION_FIELD_MAX, static_cast<int>(conditionRoomFor(name)));
  std::string condition = e.record.condition;
  if (!askField(dialog, 5, condition, room, CONDITION_FIELD_WIDTH)) return false;
  e.store([&condition](Schedule& s) { s.condition = condition; });

  ui::openWindow(commands);
  std::optional<std::vector<std::string>> lines = editCommands(commands, e.record);
  ui::closeWindow(commands);
  if (!lines) return false;
  e.store([&lines](Schedule& s) { storeCommands(s, *lines); });
  if (!e.id) {
    if (askTemporary(dialog)) e.record.flags |= SCHEDULE_TEMPORARY;
    addSchedule(e.record);
    e.changed = true;
  }
  return true;
}

}  // namespace

bool editSchedule(std::optional<uint32_t> id) {
  Editing e;
  e.id = id;
  if (id) {
    std::optional<Schedule> found = findScheduleById(*id);
    if (!found) return false;
    e.record = *found;
  }
  const auto& screen = ui::screen;
  ui::Window dialog = editorWindow(5, 5, screen.cols - 5, screen.rows - 5);
  ui::Window commands = editorWindow(7, 12, screen.cols - 7, screen.rows - 7);
  ui::openWindow(dialog);
  ui::writeTitle(dialog, "Edit Schedule:", false);
  ui::writeInWindow(dialog, 2, 3, "Name:      ", 0);
  ui::writeInWindow(dialog, 2, 5, "Condition: ", 0);
  runEditor(e, dialog, commands);
  ui::closeWindow(dialog);
  return e.changed;
}

}  // namespace talmir::scheduler
