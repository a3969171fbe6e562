// Finding a node by its sysop's name: the user list's matches, each looked
// up in the index.
#include <string>
#include <vector>

#include "nodelist/lookup.h"
#include "nodelist/userlist.h"
#include "platform/file_handle.h"

namespace talmir::nodelist {

namespace {

// A match the index does not know keeps what the user list says of it.
NodeInfo matchRecord(std::string_view sysop, std::string_view addressText) {
  NodeInfo info;
  const ftn::FtnAddress address = ftn::parseAddress(addressText, true);
  if (lookupIndex(address, info) != LOOKUP_FOUND) {
    info = NodeInfo{};
    info.addressText = ftn::formatAddress(address);
    info.sysop = std::string(sysop.substr(0, 28));
  }
  return info;
}

}  // namespace

std::vector<NodeInfo> findUsers(const std::string& path, std::string_view name) {
  std::vector<NodeInfo> matches;
  platform::FileHandle file;
  if (!platform::openFile(file, path, platform::OpenMode::READ)) return matches;
  scanUserlist(fileSource(file), name, USERLIST_CHUNK, [&](std::string_view sysop, std::string_view address) {
    matches.push_back(matchRecord(sysop, address));
    return matches.size() < MAX_USER_MATCHES;
  });
  return matches;
}

}  // namespace talmir::nodelist
