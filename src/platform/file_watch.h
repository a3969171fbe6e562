// Following a file that another program appends to and may rename away or
// truncate (a mailer's log): which file an open handle or a path is, and a
// wait that ends when the file at a path may have changed.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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

namespace talmir::platform {

// Watches whole directories for names created, removed, renamed or written.
// One thread waits for notices; any thread adds and removes directories.
struct DirectoryWatch {
  int notifyFd = -1;
  int wakeRead = -1;  // a byte here ends a wait at once
  int wakeWrite = -1;
  std::mutex mutex;                             // guards the two maps
  std::unordered_map<int, std::string> dirs;    // watch descriptor -> directory (closing "/")
  std::unordered_map<std::string, int> byPath;  // directory -> watch descriptor
};

// What a wait brings: a name that changed in a watched directory, a
// directory that went away (its watch is gone with it), or notices lost.
struct DirectoryNotice {
  enum Kind { NAME, DIRECTORY_GONE, OVERFLOW };
  Kind kind = NAME;
  std::string dir;   // closing "/"
  std::string name;  // NAME only
  // NAME: whether the name is there after this notice (made, moved in,
  // written) or not (removed, moved away), and whether it is a directory.
  bool present = false;
  bool isDirectory = false;
};

enum class WatchAdd { ADDED, LIMIT, FAILED };

// False when the system gives no notices; nothing can be added then.
bool openDirectoryWatch(DirectoryWatch& watch);
void closeDirectoryWatch(DirectoryWatch& watch);
// LIMIT: the user's watches are used up; FAILED: any other refusal (no such
// directory, a file system without notices). Adding a watched one answers ADDED.
// `namesOnly`: names made, removed and renamed, not files written (a
// directory that matters for the directories in it, not for its files).
WatchAdd addDirectoryWatch(DirectoryWatch& watch, const std::string& dir, bool namesOnly = false);
void removeDirectoryWatch(DirectoryWatch& watch, const std::string& dir);
bool isDirectoryWatched(DirectoryWatch& watch, const std::string& dir);
// Waits up to timeoutMs (WAIT_FOREVER: no limit) for notices and appends
// them; CHANGED when any came.
WatchResult waitForDirectoryNotices(DirectoryWatch& watch, int timeoutMs, std::vector<DirectoryNotice>& out);
void wakeDirectoryWatch(DirectoryWatch& watch);

// For tests: at most this many directories can be watched at once (-1: as
// the system allows); the next add answers LIMIT as the system would.
void setDirectoryWatchLimit(int limit);

}  // namespace talmir::platform
