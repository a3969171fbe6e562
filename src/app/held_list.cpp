#include "app/held_list.h"

#include <string>
#include <utility>
#include <vector>

#include "outbound/node_entry.h"
#include "outbound/outbound_state.h"
#include "outbound/scanner.h"

namespace talmir::app {

namespace {

struct Held {
  std::vector<outbound::NodeEntry> nodes;
  std::vector<outbound::ScannedDirectory> scannedDirs;
  std::vector<std::string> zoneDirSpellings;
  outbound::DirectoryCache liveListings;
  outbound::DirectoryCache scanListings;
  std::function<void(const std::string&)> showStatus;
  std::function<void()> restoreStatus, beforeRescan, afterRescan;
};

// Swaps the list and its state with `held`. Taken aside into an empty Held,
// the hooks that draw or follow the bar stay unset meanwhile.
void exchange(Held& held) {
  auto& st = outbound::outboundState;
  outbound::nodes.swap(held.nodes);  // the buffer moves whole: references into it stay good
  std::swap(st.scannedDirs, held.scannedDirs);
  std::swap(st.zoneDirSpellings, held.zoneDirSpellings);
  std::swap(st.liveListings, held.liveListings);
  std::swap(st.scanListings, held.scanListings);
  std::swap(st.showStatus, held.showStatus);
  std::swap(st.restoreStatus, held.restoreStatus);
  std::swap(st.beforeRescan, held.beforeRescan);
  std::swap(st.afterRescan, held.afterRescan);
}

}  // namespace

void runBesideHeldList(const std::function<void()>& work) {
  Held held;
  exchange(held);
  outbound::scanOutbound();
  work();
  exchange(held);
}

}  // namespace talmir::app
