// Finding a node by address or sysop name, and showing what was found.
// No reader of the index or user-list files exists yet: every lookup answers
// LOOKUP_NOT_FOUND, exactly as it does without `nlpath`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ftn/address.h"

namespace talmir::nodelist {

constexpr int LOOKUP_FOUND = 0;
constexpr int LOOKUP_NOT_FOUND = 1;

enum NodeSource : int32_t {
  SOURCE_NONE = 0,
  SOURCE_USERLIST = 1,  // chosen from the user list
  SOURCE_INDEX = 2,     // read by address
};

struct NodeInfo {
  std::string addressText;  // up to 30: the address, and " (keyword)" for a node with one
  std::string keyword;      // up to 10
  std::string systemName;   // up to 30
  std::string location;     // up to 30
  std::string sysop;        // up to 30
  std::string phone;        // up to 30
  std::string nodeFlags;    // up to 80
  int32_t source = SOURCE_NONE;
};

// text is an address or a name ("Smith", "1:Smith"). LOOKUP_FOUND fills info.
int lookupNode(std::string_view text, NodeInfo& info);
int lookupIndex(const ftn::FtnAddress& address, NodeInfo& info);

// The five labelled rows of a record from (column, row).
void showNodeRecord(int column, int row, const NodeInfo& info, uint8_t labelAttr, uint8_t valueAttr);
// Opens the shared infoWindow with the record; the caller closes it.
void showNodeInfo(const NodeInfo& info);

}  // namespace talmir::nodelist
