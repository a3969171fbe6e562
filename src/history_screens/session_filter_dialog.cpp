#include "history_screens/session_filter_dialog.h"

#include <array>
#include <cstdio>

#include "ftn/address.h"
#include "history/session_time.h"
#include "ui/edit_line.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace talmir::history {

namespace {

constexpr uint8_t DIALOG_ATTR = 0x30;
constexpr uint8_t FIELD_ATTR = 0x4F;
constexpr int FIELD_COLUMN = 9;
constexpr int FIELD_WIDTH = 24;
constexpr int FIELD_MAX = 40;
constexpr int FIELDS = 3;
constexpr const char* LABELS[FIELDS] = {"Node:", "From:", "Until:"};
constexpr const char* STATUS =
    "Node pattern (2:450/*), days as YYYY-MM-DD or YYYY-MM; empty: no limit. ESC cancels";

void tell(const std::string& text) { ui::messageBox("Filter", text, 60, 0, ui::MSG_NOTICE); }

// The field to ask again, or -1 when every field holds something usable.
int wrongField(const std::array<std::string, FIELDS>& texts, int& since, int& until) {
  if (!texts[0].empty() && !ftn::isUsablePattern(texts[0])) {
    tell("No address can match " + texts[0].substr(0, 30));
    return 0;
  }
  since = texts[1].empty() ? 0 : dayKeyOfDate(texts[1], false);
  until = texts[2].empty() ? 0 : dayKeyOfDate(texts[2], true);
  for (int i : {1, 2})
    if (!texts[i].empty() && (i == 1 ? since : until) == 0) {
      tell("Not a date (YYYY-MM-DD or YYYY-MM): " + texts[i].substr(0, 30));
      return i;
    }
  if (since != 0 && until != 0 && since > until) {
    tell("The first day lies after the last");
    return 1;
  }
  return -1;
}

}  // namespace

std::string dayKeyText(int dayKey) {
  if (dayKey == 0) return std::string();
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", dayKey / 10000 % 10000, dayKey / 100 % 100, dayKey % 100);
  return text;
}

bool askSessionFilter(SessionFilter& filter) {
  std::array<std::string, FIELDS> texts = {
      filter.nodePatterns.empty() ? std::string() : filter.nodePatterns.front(), dayKeyText(filter.sinceDay),
      dayKeyText(filter.untilDay)};
  ui::Window w;
  w.right = FIELD_COLUMN + FIELD_WIDTH + 2;
  w.bottom = 2 * FIELDS + 2;
  w.fillAttr = DIALOG_ATTR;
  w.frameAttr = DIALOG_ATTR;
  w.frameStyle = ui::BOX_SINGLE;
  ui::centreWindow(w);
  ui::openWindow(w);
  ui::writeTitle(w, "FILTER", false);
  for (int i = 0; i < FIELDS; ++i) {
    ui::writeInWindow(w, 2, 2 * i + 2, LABELS[i], 0);
    std::string shown = texts[i].substr(0, FIELD_WIDTH);
    shown.resize(FIELD_WIDTH, ' ');
    ui::writeInWindow(w, FIELD_COLUMN, 2 * i + 2, shown, FIELD_ATTR);
  }
  bool taken = false;
  for (int field = 0;;) {
    ui::showStatus(STATUS);
    const int end = ui::editLineInWindow(w, FIELD_COLUMN, 2 * field + 2, texts[field], FIELD_MAX, FIELD_WIDTH,
                                         FIELD_ATTR, ui::FIELD_SHOW | ui::FIELD_UP_DOWN);
    if (end == ui::END_CANCEL) break;
    if (end == ui::END_UP) {
      field = field > 0 ? field - 1 : 0;
      continue;
    }
    if (end == ui::END_DOWN || (end == ui::END_ENTER && field + 1 < FIELDS)) {
      field = field + 1 < FIELDS ? field + 1 : field;
      continue;
    }
    int since = 0, until = 0;
    if (const int wrong = wrongField(texts, since, until); wrong >= 0) {
      field = wrong;
      continue;
    }
    filter.nodePatterns.clear();
    if (!texts[0].empty()) filter.nodePatterns.push_back(texts[0]);
    filter.sinceDay = since;
    filter.untilDay = until;
    taken = true;
    break;
  }
  ui::closeWindow(w);
  return taken;
}

}  // namespace talmir::history
