// The lookup of a node the operator typed: an address read from the index,
// or a sysop's name whose matches are offered for a choice.
#include "nodelist_screens/node_lookup.h"

#include <string>

#include "core/text.h"
#include "nodelist/numbered_files.h"
#include "ui/message_box.h"

namespace talmir::nodelist {

int searchUserlist(std::string_view name, uint16_t zone, bool onlyThisZone, NodeInfo& info) {
  info.source = SOURCE_USERLIST;
  if (!zoneHasNodelist(zone)) return LOOKUP_NOT_FOUND;
  std::vector<NodeInfo> matches;
  if (!findUsersOfZone(zone, name, matches)) {
    ui::messageBox("ERROR:", "No userlist found for this domain", 50, 5, ui::MSG_NOTICE);
    return LOOKUP_NOT_FOUND;
  }
  // "1:ivan": a domain's user list holds all its zones; only zone 1 is asked for.
  if (onlyThisZone)
    std::erase_if(matches, [zone](const NodeInfo& m) { return core::readNumber(m.addressText) != zone; });
  if (matches.empty()) return LOOKUP_NOT_FOUND;
  const int chosen = chooseUser(matches);
  if (chosen < 0) return LOOKUP_NOT_FOUND;
  info = matches[size_t(chosen)];
  info.source = SOURCE_USERLIST;
  return LOOKUP_FOUND;
}

bool nodelistCoversZone(uint16_t zone) { return zoneHasNodelist(zone); }

int lookupNode(std::string_view text, NodeInfo& info) {
  if (isNameText(text)) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return searchUserlist(text, ftn::ownAddress.zone, false, info);
    const long zone = core::readNumber(text.substr(0, colon));
    return searchUserlist(text.substr(colon + 1), static_cast<uint16_t>(zone), true, info);
  }
  return lookupIndex(ftn::parseAddress(text, true), info);
}

}  // namespace talmir::nodelist
