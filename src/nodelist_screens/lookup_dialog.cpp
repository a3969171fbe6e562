// The main menu's nodelist lookup: one node after the other in infoWindow.
#include <span>
#include <string>

#include "nodelist_screens/node_lookup.h"
#include "ui/colours.h"
#include "ui/edit_line.h"
#include "ui/input_dialog.h"
#include "ui/window.h"

namespace talmir::nodelist {

namespace {

constexpr int NODE_FIELD_MAX = 25;

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void clearRecord(const ui::Window& w) {
  ui::fillArea(w.left + 1, w.top + 1, w.right, w.bottom - 1, static_cast<uint8_t>(w.fillAttr));
}

}  // namespace

void runLookupDialog() {
  ui::Window& w = ui::screen.infoWindow;
  if (ui::isOpen(w)) ui::closeWindow(w);
  ui::openWindow(w);
  ui::writeText(w.left + 2, w.top, "Nodelist Lookup", static_cast<uint8_t>(w.frameAttr));
  for (;;) {
    std::string text;
    if (ui::inputDialog("Nodelist Lookup", "Node:", text, NODE_FIELD_MAX, NODE_FIELD_MAX, {}, 0) ==
        ui::END_CANCEL)
      break;
    text = trimmed(text);
    if (text.empty()) continue;
    NodeInfo info;
    const bool found = lookupNode(text, info) == LOOKUP_FOUND;
    clearRecord(w);
    // Nothing of an earlier node stays on show when this one is not found.
    if (found)
      showNodeRecord(w.left + 2, w.top + 2, info, ui::mainColour(14), ui::mainColour(15), INFO_FLAG_LINES);
    else
      ui::writeText(w.left + 2, w.top + 2, "Node not found in list", ui::mainColour(14));
  }
  ui::closeWindow(w);
}

}  // namespace talmir::nodelist
