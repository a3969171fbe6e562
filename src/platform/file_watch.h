// Following a file that another program appends to and may rename away or
// truncate (a mailer's log): which file an open handle or a path is, and a
// wait that ends when the file at a path may have changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_handle.h"

namespace talmir::platform {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Nothing for anything but a regular file.
std::optional<FileIdentity> identityOf(const FileHandle& file);
std::optional<FileIdentity> identityAt(const std::string& path);

// Watches the directory of a file for changes to that name (written,
// created, renamed, removed). Where the system gives no such notice, the
// wait simply lasts its time-out, so callers look again on every return.
struct FileWatch {
  int notifyFd = -1;
  int wakeRead = -1;  // a byte here ends a wait at once
  int wakeWrite = -1;
  std::string name;
};

// False when no notices can be had; waits then only time out or are woken.
bool openFileWatch(FileWatch& watch, const std::string& path);
void closeFileWatch(FileWatch& watch);

enum class WatchResult { CHANGED, TIMED_OUT, WOKEN };

WatchResult waitForFileChange(FileWatch& watch, int timeoutMs);
// From any thread: ends the current or the next wait.
void wakeFileWatch(FileWatch& watch);

}  // namespace talmir::platform
