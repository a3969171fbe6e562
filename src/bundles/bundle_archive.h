// Running the archivers on a bundle: unpacking it into the work directory,
// and packing what is left there into a new bundle that replaces the old one.
#pragma once

#include <cstddef>
#include <string>

#include "bundles/work_directory.h"

namespace talmir::bundles {

// The archiver's exit status (0 when it succeeded). The line and the end are
// logged; on a screen of fewer than 43 rows to the log file only.
// The bundle's identity is kept in `work` for the repack.
int unpackBundle(const std::string& bundlePath, int archiver, WorkDirectory& work);

enum RepackResult : int {
  REPACK_DONE = 0,          // the new bundle has the old one's name
  REPACK_REMOVED = 1,       // no packet was left: the bundle is gone
  REPACK_FAILED = 2,        // the archiver failed: the old bundle stays
  REPACK_NOTHING_MADE = 3,  // the archiver made no bundle of its kind: the old one stays
  REPACK_NO_DIRECTORY = 4,  // the bundle's path names no directory
  REPACK_NOT_REPLACED = 5,  // the new bundle could not take the old one's name: the old one stays
  REPACK_CHANGED = 6,       // the bundle was changed, replaced or removed since it was unpacked: left as it is
};

// Packs the packets left in the work directory (`remaining` of them) into a
// new bundle beside the old one, named from the instance id, and renames it
// over the old one; with none left the old bundle is deleted. Either only
// while the bundle is still the file that was unpacked, unchanged: a packet a
// tosser added meanwhile is never lost, a bundle sent and removed meanwhile
// never made again. The caller holds the node's busy flag.
int repackBundle(const std::string& bundlePath, int archiver, const WorkDirectory& work, size_t remaining);

}  // namespace talmir::bundles
