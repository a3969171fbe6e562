#include "outbound/bundle_packets.h"

#include <cstdint>
#include <set>

#include "core/log.h"
#include "core/result_codes.h"
#include "core/run_outcome.h"
#include "outbound/dir_cache.h"
#include "outbound/join_content.h"
#include "outbound/layout.h"
#include "outbound/packet_destination.h"
#include "platform/file_handle.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

BundlePacketHooks bundlePacketHooks;

namespace {

constexpr size_t HEADER_SIZE = 58;

// The unpacked copy is ours alone: its header is written in place.
bool addressPacketFile(const std::string& path, const ftn::FtnAddress& node) {
  platform::FileHandle file;
  if (!platform::openFile(file, path, platform::OpenMode::READ_WRITE)) return false;
  uint8_t header[HEADER_SIZE];
  size_t got = 0;
  if (!platform::readAt(file, 0, header, HEADER_SIZE, got) || got != HEADER_SIZE) return false;
  setPacketDestination(header, node);
  return platform::writeAt(file, 0, header, HEADER_SIZE);
}

}  // namespace

std::vector<std::string> attachedBundles(const std::vector<std::string>& flowPaths, const std::string& dir) {
  std::vector<std::string> bundles;
  std::set<std::string> seen;
  for (const auto& flowPath : flowPaths) {
    platform::FileHandle file;
    if (!platform::openRegularForReading(file, flowPath)) continue;
    platform::ChunkReader reader;
    reader.file = &file;
    std::string line;
    while (platform::readLine(reader, line, FLOW_LINE_MAX)) {
      std::string path = flowLinePath(line);
      if (path.empty() || directoryPart(path) != dir || classifyOutboundFile(namePart(path)) != CLASS_BUNDLE)
        continue;
      if (platform::entryStatus(path).kind == platform::EntryKind::REGULAR && seen.insert(path).second)
        bundles.push_back(path);
    }
  }
  return bundles;
}

int addressBundlePackets(const std::vector<std::string>& bundles, const ftn::FtnAddress& node) {
  int rewritten = 0;
  for (const auto& bundle : bundles) {
    // A bundle of a kind no archiver here reads is no bundle of ours to open.
    if (!bundlePacketHooks.readable || !bundlePacketHooks.readable(bundle)) continue;
    std::string why = bundlePacketHooks.rewritePackets
                          ? bundlePacketHooks.rewritePackets(
                                bundle, [&](const std::string& packet) { return addressPacketFile(packet, node); })
                          : "no archiver can be run";
    if (why.empty()) {
      ++rewritten;
      continue;
    }
    core::writeLog("+WARNING: the packets in " + bundle + " still name the old node (" + why +
                   "); the bundle is moved as it is");
    core::noteFailure(core::RC_FILE_PROBLEM);
  }
  return rewritten;
}

}  // namespace talmir::outbound
