#include "scheduler_screens/event_manager.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/result_codes.h"
#include "scheduler/schedule_actions.h"
#include "scheduler_screens/event_manager_dialogs.h"
#include "ui/colours.h"
#include "ui/list_selector.h"
#include "ui/window.h"

namespace talmir::scheduler {

namespace {

constexpr int LIST_HEIGHT = 15;
constexpr size_t ROW_TEXT_MAX = 98;
constexpr const char* LIST_STATUS = "Select Entry, press ENTER for menu, ESC to leave";

// The rows in table order and the id of each row's schedule.
struct ScheduleRows {
  ui::ListItems rows;
  std::vector<uint32_t> ids;
};

void scheduleMenu(ScheduleRows& list, int index, ui::ListContext& context);

void buildScheduleRows(ScheduleRows& list) {
  // Wide enough for a centred window on this screen.
  size_t width = std::min<size_t>(ROW_TEXT_MAX, ui::screen.cols > 4 ? ui::screen.cols - 4 : 1);
  list.rows.clear();
  list.ids.clear();
  for (const Schedule& schedule : copySchedules()) {
    ui::ListItem row;
    row.text = scheduleRowText(schedule).substr(0, width);
    row.type = ui::ENTRY_ACTION;
    row.action = [&list](int i, ui::ListContext& context) { scheduleMenu(list, i, context); };
    list.rows.push_back(std::move(row));
    list.ids.push_back(schedule.id);
  }
}

ui::ListItem entry(const char* text, uint8_t key) { return ui::ListItem{text, key}; }
ui::ListItem separator() { return ui::ListItem{"-", ui::SEPARATOR_KEY}; }

uint8_t chooseFromScheduleMenu() {
  static ui::ListItems menu = {
      entry("Set &Active      ", 'a'),
      entry("Set &Inactive    ", 'i'),
      separator(),
      entry("&Block           ", 'b'),
      entry("&Unblock         ", 'u'),
      entry("&Purge           ", 'p'),
      separator(),
      entry("&Delay next      ", 'd'),
      entry("De&lay always    ", 'l'),
      entry("&Clear delay     ", 'c'),
      entry("E&xecute now     ", 'x'),
      entry("&Read Eventfile  ", 'r'),
      separator(),
      entry("&Edit Event      ", 'e'),
      entry("Dele&te Event    ", 't'),
      entry("Create &new Event", 'n'),
      separator(),
      entry("&Save Events     ", 's'),
  };
  auto place = ui::placePopup(menu);
  return ui::selectFromList(menu, place.left, place.top, 0, ui::colourSets.context, ui::LIST_MENU, "", "");
}

// Runs the chosen entry on the schedule; true when the table changed.
bool runMenuEntry(uint8_t choice, uint32_t id) {
  switch (choice) {
    case 'a':
      return setScheduleActive(id);
    case 'i':
      return setScheduleInactive(id);
    case 'b':
      return blockSchedule(id);
    case 'u':
      return releaseSchedule(id, true);
    case 'p':
      return releaseSchedule(id, false);
    case 'd':
      return askDelay(id, true);
    case 'l':
      return askDelay(id, false);
    case 'c':
      return clearScheduleDelay(id);
    case 'x':
      askExecuteNow(id);
      return false;
    case 'r':
      return askReadEventFile();
    case 'e':
      return editSchedule(id);
    case 't':
      return askDelete(id);
    case 'n':
      return editSchedule(std::nullopt);
    case 's':
      askSaveEvents();
      return false;
    default:
      return false;
  }
}

void scheduleMenu(ScheduleRows& list, int index, ui::ListContext& context) {
  if (index < 0 || static_cast<size_t>(index) >= list.ids.size()) return;
  if (!runMenuEntry(chooseFromScheduleMenu(), list.ids[index])) return;
  buildScheduleRows(list);
  context.items = &list.rows;
  context.count = static_cast<uint16_t>(std::min<size_t>(list.rows.size(), 0xFFFF));
  context.control |= ui::LIST_CONTROL_REDRAW;
}

}  // namespace

std::string scheduleRowText(const Schedule& schedule) {
  char text[160];
  std::snprintf(text, sizeof text, "%-15s %-40.40s %13s", schedule.name.c_str(), schedule.condition.c_str(),
                scheduleStateText(schedule).c_str());
  return text;
}

namespace {

// Without schedules the list has no row to open a menu on: the two ways to
// a first schedule are offered alone, until there is one. A titled list
// takes no hot letters, so none is shown.
bool startFirstSchedule() {
  static ui::ListItems menu = {
      entry("Create new Event", 'n'),
      entry("Read Eventfile  ", 'r'),
  };
  while (scheduleCount() == 0) {
    const uint8_t choice = ui::selectFromList(menu, 0, 0, 0, ui::colourSets.eventman,
                                              ui::LIST_TITLE | ui::LIST_CENTRE, "No schedules yet", LIST_STATUS);
    if (choice == 0) return false;
    runMenuEntry(choice, 0);
  }
  return true;
}

}  // namespace

int openEventManager() {
  if (scheduleCount() == 0 && !startFirstSchedule()) return 0;
  ScheduleRows list;
  buildScheduleRows(list);
  uint32_t flags = ui::LIST_TITLE | ui::LIST_CENTRE | ui::LIST_MOUSE_SELECT | ui::LIST_FREE_ITEMS;
  return ui::selectFromList(list.rows, 0, 0, LIST_HEIGHT, ui::colourSets.eventman, flags, "Schedules",
                            LIST_STATUS);
}

}  // namespace talmir::scheduler
