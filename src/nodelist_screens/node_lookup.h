// Asking the operator for a node: the lookup by address or by sysop's name,
// the choice among the user list's matches, and the windows that show a
// nodelist record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist/lookup.h"

namespace talmir::nodelist {

// text is an address ("2:450/100", "450/100", "100", ".7") or a sysop's name
// ("Smith" in the own zone, "1:Smith" in zone 1). A name is looked up in the
// user list and the operator chooses among its matches. LOOKUP_FOUND fills
// info; otherwise its text fields are left as they were.
int lookupNode(std::string_view text, NodeInfo& info);
// True when a nodelist is configured for the zone: only then is an address
// the nodelist does not know worth a question.
bool nodelistCoversZone(uint16_t zone);

// The user-list lines of the zone's domain whose name or surname begins with
// `name` (ignoring case), at most MAX_USER_MATCHES, each looked up in the
// index; with onlyThisZone those of other zones of the domain are dropped.
// LOOKUP_FOUND when the operator chose one, which is copied into info.
int searchUserlist(std::string_view name, uint16_t zone, bool onlyThisZone, NodeInfo& info);
// The matches' list; the index chosen, or -1 for Escape.
int chooseUser(const std::vector<NodeInfo>& matches);

// The flags in rows of at most `columns`, each ending after a comma where
// one fits; at most `rows` rows, the last cut where it is full.
std::vector<std::string> flagRows(const std::string& flags, size_t columns, size_t rows);

// The rows the node information window gives the flags: all of a
// nodelist's 78 characters fit.
constexpr int INFO_FLAG_LINES = 2;

// The labelled rows of a record from (column, row); every value is kept to
// its column, names shown in the nodelist's character set. The flags take
// `flagLines` rows from row + 4.
void showNodeRecord(int column, int row, const NodeInfo& info, uint8_t labelAttr, uint8_t valueAttr,
                    int flagLines = 1);
// Opens the shared infoWindow with the record; the caller closes it.
void showNodeInfo(const NodeInfo& info);

// The main menu's lookup: asks for nodes until Escape and shows each in infoWindow.
void runLookupDialog();

}  // namespace talmir::nodelist
