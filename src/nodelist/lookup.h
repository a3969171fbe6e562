// Finding a node in the nodelist index by its address, or the matches of a
// sysop's name in the user list. The files (the newest
// "<nodelist name>.iNN" index and ".uNN" user list of the zone's domain in
// the `nlpath` directory) are opened, read and closed within each call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "charset/codepages.h"
#include "ftn/address.h"
#include "nodelist/byte_source.h"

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
  // The texts are bytes of the nodelist's character set (its domain's
  // "nodelistcharset", CP437 without one).
  charset::Charset charset = charset::Charset::CP437;
};

// True when the text is a sysop's name rather than an address: a letter
// first, or first after the zone's colon.
bool isNameText(std::string_view text);

// LOOKUP_FOUND fills info from the nodelist line of the address. source is
// set to SOURCE_INDEX whenever an index file was found.
int lookupIndex(const ftn::FtnAddress& address, NodeInfo& info);

// The same in an index already open.
int lookupInIndex(const ByteSource& index, const ftn::FtnAddress& address, NodeInfo& info);

// The matches of `name` in the user list of the zone's domain: the one inside
// the newest index when talmir-nlc wrote it (made with those tables, and
// looked up in them), else the newest user-list file. False when there is
// no user list.
bool findUsersOfZone(uint16_t zone, std::string_view name, std::vector<NodeInfo>& matches);

// The user-list lines in one user-list file whose name begins with `name`
// (ignoring case), at most MAX_USER_MATCHES, each looked up in the index.
std::vector<NodeInfo> findUsers(const std::string& userlistPath, std::string_view name);

}  // namespace talmir::nodelist
