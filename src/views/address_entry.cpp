#include "views/address_entry.h"

#include "nodelist_screens/node_lookup.h"
#include "ui/edit_line.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace talmir::views {

namespace {

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The nodelist's say on the text: false when the operator does not want an
// address the nodelist does not know. A name found in the user list
// replaces the text by its address; a name not found is no address to use
// anyway (it would read as node 0 of the own net), so it is asked again.
bool acceptedByLookup(std::string& text) {
  // Without a nodelist for the zone there is nothing to ask about.
  if (!nodelist::isNameText(text) && !nodelist::nodelistCoversZone(ftn::parseAddress(text, true).zone))
    return true;
  nodelist::NodeInfo info;
  if (nodelist::lookupNode(text, info) != nodelist::LOOKUP_FOUND) {
    const bool useAnyway = ui::messageBox("Nodelist - Lookup", "Node not found in list, use anyway ?", 60, 0,
                                          ui::MSG_QUESTION) == 1;
    return useAnyway && !nodelist::isNameText(text);
  }
  // The user list's address may carry the node's keyword after a blank ("2:2448/100 (Hub)").
  if (info.source == nodelist::SOURCE_USERLIST) text = info.addressText.substr(0, info.addressText.find(' '));
  if (ui::isOpen(ui::screen.infoWindow)) ui::closeWindow(ui::screen.infoWindow);
  nodelist::showNodeInfo(info);
  return true;
}

}  // namespace

bool askNodeAddress(const ui::Window& window, const AddressField& field, ftn::FtnAddress& address) {
  for (;;) {
    ui::showStatus(ADDRESS_STATUS_TEXT);
    std::string text;
    const int end = ui::editLineInWindow(window, field.dx, field.dy, text, field.width, field.width,
                                         DIALOG_FIELD_ATTR, ui::FIELD_PICK_ADDRESS);
    text = trimmed(text);
    if (end == ui::END_CANCEL || text.empty()) return false;
    if (!acceptedByLookup(text)) continue;
    // A text that is no whole address (a number beyond 65535, no digits,
    // anything after it) is asked again, never read as node 0.
    if (auto parsed = ftn::parseAddressText(text, true)) {
      address = *parsed;
      return true;
    }
  }
}

}  // namespace talmir::views
