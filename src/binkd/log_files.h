// Which file binkd's log is: logs are renamed away (rotation) or copied away
// and emptied (copytruncate), so a file is known by its device and inode and
// by its first bytes, and an earlier log is looked for among the files
// beside it whose names begin with the log's name (binkd.1, binkd.log-2024).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_handle.h"

namespace talmir::binkd {

constexpr uint32_t HEAD_BYTES = 64;

struct LogIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t headLength = 0;  // how many first bytes headHash covers (up to HEAD_BYTES)
  uint64_t headHash = 0;
  bool operator==(const LogIdentity&) const = default;
};

// The identity of an open regular file as it is now, and its size.
bool identifyLog(const platform::FileHandle& file, LogIdentity& identity, uint64_t& size);

// True when the open file is the one `identity` names: its first headLength
// bytes are the same, and so are its device and inode, or (a copy made
// before the log was emptied) a whole HEAD_BYTES of them.
bool isSameLog(const platform::FileHandle& file, const LogIdentity& identity);

// Opens the file `identity` names: the log at `path` or one beside it.
bool openLogNamed(platform::FileHandle& file, const std::string& path, const LogIdentity& identity);

// The files beside `path` whose names begin with its name, newest first;
// `path` itself is not among them.
std::vector<std::string> earlierLogs(const std::string& path);

}  // namespace talmir::binkd
