// The list of a name's matches in the user list, with the selected match's
// record shown above it.
#include <cstdio>

#include "nodelist_screens/node_lookup.h"
#include "ui/colours.h"
#include "ui/list_selector.h"
#include "ui/window.h"

namespace talmir::nodelist {

namespace {

constexpr uint8_t RECORD_FILL = 0x47;
constexpr uint8_t RECORD_FRAME = 0x4E;
// "─────ADDRESS──────────SYSTEM NAME────────────SYSOP────────────LOCATION "
constexpr const char* LIST_HEADING =
    "\xC4\xC4\xC4\xC4\xC4"
    "ADDRESS\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "SYSTEM NAME\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "SYSOP\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "LOCATION ";

std::string matchRow(const NodeInfo& m) {
  char row[96];
  std::snprintf(row, sizeof row, "%-19.19s %-20.20s  %-20.20s  %-12.12s", m.addressText.c_str(),
                m.systemName.c_str(), m.sysop.c_str(), m.location.c_str());
  return row;
}

void showMatch(const NodeInfo& match) { showNodeRecord(5, 1, match, RECORD_FILL, RECORD_FRAME); }

}  // namespace

int chooseUser(const std::vector<NodeInfo>& matches) {
  if (matches.empty()) return -1;
  ui::ListItems rows;
  for (const NodeInfo& match : matches) rows.push_back(ui::ListItem{matchRow(match), '-'});
  ui::Window w{.left = 0,
               .top = 0,
               .right = static_cast<uint16_t>(ui::screen.cols - 1),
               .bottom = 6,
               .fillAttr = RECORD_FILL,
               .frameAttr = RECORD_FRAME,
               .frameStyle = ui::BOX_SINGLE};
  ui::openWindow(w);
  showMatch(matches.front());
  auto followBar = [&matches](ui::ListContext& context) {
    if (context.ext && context.sel < matches.size()) showMatch(matches[context.sel]);
  };
  const uint8_t chosen =
      ui::selectFromList(rows, 0, 7, ui::screen.rows - 10, ui::ListColours(ui::colourSets.eventman),
                         ui::LIST_TITLE | ui::LIST_POST_KEY, LIST_HEADING, "", followBar);
  ui::closeWindow(w);
  if (chosen == 0) return -1;
  return ui::selectorShared.lastChoice;
}

}  // namespace talmir::nodelist
