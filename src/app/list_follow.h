// Every scan rebuilds the node list from scratch; the operator's marks and
// the current node follow their addresses across it.
#pragma once

#include <cstdint>
#include <vector>

namespace talmir::app {

// What the list held before a scan, by address.
struct ListMemory {
  bool taken = false;
  bool hasCurrent = false;
  uint64_t current = 0;          // address key of the node under the bar
  std::vector<uint64_t> marked;  // address keys of the marked nodes, sorted
};

// The scanner's hooks (outbound::outboundState.beforeRescan / afterRescan):
// before, the marks and the current node are remembered; after, the nodes
// still listed get their marks back, the marked count is counted anew and the
// bar stays on the same node when it is still listed.
void rememberListState();
void restoreListState();

}  // namespace talmir::app
