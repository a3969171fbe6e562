// Finding a node in the nodelist index by its address, or in the user list
// by its sysop's name, and showing what was found. The files (the newest
// "<nodelist name>.iNN" index and ".uNN" user list of the zone's domain in
// the `nlpath` directory) are opened, read and closed within each call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ftn/address.h"

namespace talmir::nodelist {

constexpr int LOOKUP_FOUND = 0;
constexpr int LOOKUP_NOT_FOUND = 1;

constexpr size_t MAX_USER_MATCHES = 50;
constexpr size_t NODE_ADDRESS_MAX = 29;
constexpr size_t NODE_KEYWORD_MAX = 9;

enum NodeSource : int32_t {
  SOURCE_NONE = 0,
  SOURCE_USERLIST = 1,  // chosen from the user list
  SOURCE_INDEX = 2,     // read by address
};

struct NodeInfo {
  std::string addressText;  // up to 29: the address, and " (keyword)" for a node with one
  std::string keyword;      // up to 9, empty for an ordinary node
  std::string systemName;   // up to 28, "_" shown as blanks
  std::string location;     // up to 28
  std::string sysop;        // up to 28
  std::string phone;        // up to 28
  std::string nodeFlags;    // up to 78: speed and flags as written
  int32_t source = SOURCE_NONE;
};

// text is an address ("2:450/100", "450/100", "100", ".7") or a sysop's name
// ("Smith" in the own zone, "1:Smith" in zone 1). A name is looked up in the
// user list and the operator chooses among its matches. LOOKUP_FOUND fills
// info; otherwise its text fields are left as they were.
int lookupNode(std::string_view text, NodeInfo& info);
// True when lookupNode takes the text for a name rather than an address.
bool isNameText(std::string_view text);

// LOOKUP_FOUND fills info from the nodelist line of the address. source is
// set to SOURCE_INDEX whenever an index file was found.
int lookupIndex(const ftn::FtnAddress& address, NodeInfo& info);

// The user-list lines of the zone's domain whose name begins with `name`
// (ignoring case), at most MAX_USER_MATCHES, each looked up in the index.
// LOOKUP_FOUND when the operator chose one, which is copied into info.
int searchUserlist(std::string_view name, uint16_t zone, NodeInfo& info);
// The matches of searchUserlist in one user-list file, without the choice.
std::vector<NodeInfo> findUsers(const std::string& userlistPath, std::string_view name);
// The matches' list; the index chosen, or -1 for Escape.
int chooseUser(const std::vector<NodeInfo>& matches);

// The five labelled rows of a record from (column, row); every value is
// kept to its column.
void showNodeRecord(int column, int row, const NodeInfo& info, uint8_t labelAttr, uint8_t valueAttr);
// Opens the shared infoWindow with the record; the caller closes it.
void showNodeInfo(const NodeInfo& info);

// The main menu's lookup: asks for nodes until Escape and shows each in infoWindow.
void runLookupDialog();

}  // namespace talmir::nodelist
