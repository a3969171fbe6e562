// The packets inside the bundles a readdressed node's flow files attach:
// each names the new node in its header too, as a moved packet does
// (outbound/packet_destination.h), or a receiver that checks the
// destination refuses the bundle's mail.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ftn/address.h"

namespace talmir::outbound {

// The archivers live above this layer: the application sets the hook.
struct BundlePacketHooks {
  // Unpacks the bundle as the bundle viewer does, hands every packet's path
  // to `rewrite`, packs them again and puts the new bundle in the old one's
  // place, only while the old one is unchanged. "" when done; otherwise why
  // the bundle was left as it is. Called with the node's busy flag held.
  std::function<std::string(const std::string& bundlePath,
                            const std::function<bool(const std::string& packetPath)>& rewrite)>
      rewritePackets;
  // True when the file is a bundle of a kind the archivers read.
  std::function<bool(const std::string& bundlePath)> readable;
};

extern BundlePacketHooks bundlePacketHooks;

// The bundles in `dir` (the node's outbound directory) that the flow files
// attach, each once, in the order the lines name them.
std::vector<std::string> attachedBundles(const std::vector<std::string>& flowPaths, const std::string& dir);

// Names `node` in the header of every packet of each bundle of a readable
// kind; a bundle that cannot be rewritten is left as it is, logged and
// noted as a failure of the run (its mail still moves). Answers how many
// bundles were rewritten.
int addressBundlePackets(const std::vector<std::string>& bundles, const ftn::FtnAddress& node);

}  // namespace talmir::outbound
