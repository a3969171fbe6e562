// Which file binkd's log is: logs are renamed away (rotation) or copied away
// and emptied (copytruncate), and later maybe compressed, so a file is known
// by its device and inode and by its first (uncompressed) bytes, and an
// earlier log is looked for among the files beside it whose names begin
// with the log's name (binkd.1, binkd.2.gz, binkd.log-2024).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "binkd/log_source.h"

namespace talmir::binkd {

constexpr uint32_t HEAD_BYTES = 64;

struct LogIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t headLength = 0;  // how many first bytes headHash covers (up to HEAD_BYTES)
  uint64_t headHash = 0;
  bool operator==(const LogIdentity&) const = default;
};

// The identity of an open file as it is now, and its size.
bool identifyLog(LogSource& file, LogIdentity& identity, uint64_t& size);

// True when the open file is the one `identity` names: its first headLength
// bytes are the same, and so are its device and inode, or (a copy made
// before the log was emptied, or compressed) a whole HEAD_BYTES of them.
bool isSameLog(LogSource& file, const LogIdentity& identity);

// Opens the file `identity` names: the log at `path` or one beside it
// (file.path tells which).
bool openLogNamed(LogSource& file, const std::string& path, const LogIdentity& identity);

// The files beside `path` whose names begin with its name, newest first;
// `path` itself is not among them.
std::vector<std::string> earlierLogs(const std::string& path);

// When a file was last changed, to order rotated files that carry no
// number in their names (binkd.log-20261217).
struct ChangeTime {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  auto operator<=>(const ChangeTime&) const = default;
};
std::optional<ChangeTime> changeTimeOf(const std::string& path);

// The rotated file beside the log at `path` that followed the one at
// `rotated` as the log; nothing when the log at `path` itself followed it.
// Numbered files go by their numbers (binkd.3.gz, binkd.2.gz, binkd.1: a
// compressed file may carry the time it was compressed), others by time.
std::optional<std::string> nextRotatedLog(const std::string& path, const std::string& rotated);

// The oldest rotated file changed after `since`: where to go on when the
// file last read is gone.
std::optional<std::string> firstRotatedLogSince(const std::string& path, const ChangeTime& since);

}  // namespace talmir::binkd
