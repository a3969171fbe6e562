// Finding a node by its sysop's name: the user list's matches, each looked
// up in the index.
#include <string>
#include <vector>

#include "nodelist/index_reader.h"
#include "nodelist/lookup.h"
#include "nodelist/numbered_files.h"
#include "nodelist/userlist.h"
#include "platform/file_handle.h"

namespace talmir::nodelist {

namespace {

// A match the index does not know keeps what the user list says of it.
NodeInfo matchRecord(std::string_view sysop, std::string_view addressText, const ByteSource* index) {
  NodeInfo info;
  const ftn::FtnAddress address = ftn::parseAddress(addressText, true);
  const int found = index ? lookupInIndex(*index, address, info) : lookupIndex(address, info);
  if (found != LOOKUP_FOUND) {
    info = NodeInfo{};
    info.addressText = ftn::formatAddress(address);
    info.sysop = std::string(sysop.substr(0, 28));
  }
  return info;
}

void scanMatches(const ByteSource& userlist, std::string_view name, const ByteSource* index,
                 std::vector<NodeInfo>& matches) {
  scanUserlist(userlist, name, USERLIST_CHUNK, [&](std::string_view sysop, std::string_view address) {
    matches.push_back(matchRecord(sysop, address, index));
    return matches.size() < MAX_USER_MATCHES;
  });
}

}  // namespace

std::vector<NodeInfo> findUsers(const std::string& path, std::string_view name) {
  std::vector<NodeInfo> matches;
  platform::FileHandle file;
  if (!platform::openFile(file, path, platform::OpenMode::READ)) return matches;
  scanMatches(fileSource(file), name, nullptr, matches);
  return matches;
}

bool findUsersOfZone(uint16_t zone, std::string_view name, std::vector<NodeInfo>& matches) {
  matches.clear();
  const std::string index = newestDomainFile(zone, INDEX_KIND);
  platform::FileHandle file;
  OwnPartsFound own;
  if (!index.empty() && platform::openFile(file, index, platform::OpenMode::READ)) {
    const ByteSource source = fileSource(file);
    if (readOwnParts(source, own) && own.marked) {
      scanMatches(rangeSource(source, own.userlistOffset, own.userlistSize), name, &source, matches);
      return true;
    }
  }
  const std::string userlist = newestDomainFile(zone, USERLIST_KIND);
  if (userlist.empty()) return false;
  matches = findUsers(userlist, name);
  return true;
}

}  // namespace talmir::nodelist
