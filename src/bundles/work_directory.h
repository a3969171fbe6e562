// The work directory a bundle is unpacked into: created when missing, held
// by one program at a time, emptied before and after each use.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/safe_files.h"

namespace talmir::bundles {

constexpr const char* WORK_DIRECTORY_NAME = "TALMIR.$$$";

struct WorkDirectory {
  std::string path;            // closing "/"
  platform::FileHandle guard;  // locked while the directory is ours
  // The bundle as it was when it was unpacked here: a new bundle replaces
  // only that file, unchanged (device, inode, size, time).
  platform::EntryStatus unpacked;
};

enum WorkResult : int {
  WORK_OK = 0,
  WORK_UNUSABLE = 1,  // cannot be created or emptied, or is a link or a file
  WORK_IN_USE = 2,    // another program holds it
};

// Below `parent` (closing "/"; the start directory when empty). Leftovers of
// an earlier run are removed, so they never join a bundle.
int openWorkDirectory(const std::string& parent, WorkDirectory& work);
bool emptyWorkDirectory(const WorkDirectory& work);

struct WorkListing {
  std::vector<platform::FileInfo> packets;  // plain files whose name ends in "pkt" (any case)
  size_t others = 0;                        // anything else: files, directories, links
};

WorkListing listWorkDirectory(const WorkDirectory& work);

}  // namespace talmir::bundles
