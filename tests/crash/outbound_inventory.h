// What an outbound holds, item by item: the messages of every packet, the
// lines of every flow file and request list, the content of every other
// file; and whether any packet is torn. The crash tests compare these.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace talmir::crash_test {

// A packet as the fixtures write it: a 58-byte header, messages "M0001;"..., the end marker.
std::string fixturePacket(const std::vector<int>& messages);

// The outbound of the crash tests below `root` ("/" at its end): a config,
// three nodes and a point with packets, flow files, requests, a bundle and
// frozen mail, and the files their flow lines attach.
void writeCrashFixture(const std::string& root);

struct Inventory {
  // Files under names the mailer may see, path relative to the root -> items, sorted.
  std::map<std::string, std::vector<std::string>> files;
  // Items of sources a change has put aside in a work directory (the next run puts them back or drops them).
  std::vector<std::string> putAside;
  // Work files left, busy flags, transient names, torn packets: each named.
  std::vector<std::string> workFiles, flags, transients, torn;

  std::map<std::string, int> itemCounts() const;
};

// Reads every directory below `root` + "out/" (zone and point directories
// too); `root` ends in "/", and paths below it in the files read "$ROOT/".
Inventory takeInventory(const std::string& root);

}  // namespace talmir::crash_test
