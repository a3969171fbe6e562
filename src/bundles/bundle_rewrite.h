// Every packet of a bundle changed in place: unpacked as the bundle viewer
// does, each packet handed over, packed again, and the new bundle put in
// the old one's place only while the old one is unchanged (bundle_archive.h).
#pragma once

#include <functional>
#include <string>

namespace talmir::bundles {

// "" when the bundle now holds the changed packets; otherwise why it was left
// as it is (the work directory, the archive kind, the archivers, a packet
// that could not be changed, other files in it, or a change meanwhile).
std::string rewriteBundlePackets(const std::string& bundlePath,
                                 const std::function<bool(const std::string& packetPath)>& rewrite);

// True when the file is a bundle an archiver of the table reads.
bool isReadableBundle(const std::string& bundlePath);

}  // namespace talmir::bundles
