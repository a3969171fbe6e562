// Files that several threads and processes update in turn: an open that
// holds an advisory lock (flock) on the file now at the path, and the
// replacement of a whole file by a new one written beside it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_handle.h"

namespace talmir::platform {

enum class LockKind { SHARED, EXCLUSIVE };

enum class LockedOpen {
  OPENED,
  MISSING,  // the file or a directory of its path does not exist
  LOCKED,   // another holder kept its lock for the whole wait
  FAILED,   // any other failure, or no regular file at the path
};

// Opens `path` (READ, or READ_WRITE, created when missing with `create`) and
// takes the lock, waiting at most timeoutMs with growing sleeps between tries.
// A file replaced or removed while the lock was awaited is let go and the new
// one at the path opened instead, so a holder never works on a file that is
// no longer there.
LockedOpen openLocked(FileHandle& file, const std::string& path, bool write, bool create, LockKind kind,
                      unsigned timeoutMs);

// Writes `data` into a new file at tempPath (whatever was there is removed
// first; a symlink there is not followed), flushes it to the disk and renames
// it over `target` in one step. False leaves `target` untouched and removes
// tempPath. tempPath must lie on the file system of `target`.
bool replaceFileWith(const std::string& target, const std::string& tempPath, const std::string& data);

// The path with its symlinks resolved; `path` itself when it cannot be.
std::string realPathOf(const std::string& path);

}  // namespace talmir::platform
