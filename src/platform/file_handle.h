// Open files for the few places that need more than whole-file reads and
// writes: reading and writing at offsets, touching the rescan flag under an
// advisory lock (see platform/safe_files.h for the mailer's directories).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace talmir::platform {

// Closes its descriptor when it goes out of scope.
struct FileHandle {
  int fd = -1;
  FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();
  bool isOpen() const { return fd >= 0; }
};

enum class OpenMode {
  READ,
  READ_WRITE,             // existing file only
  WRITE_EXISTING,         // existing file only
  WRITE_CREATE,           // created when missing, content kept
  WRITE_CREATE_TRUNCATE,  // created when missing, emptied
  CREATE_NEW              // read and write; only when nothing (not even a link) has the name
};

bool openFile(FileHandle& file, const std::string& path, OpenMode mode);
void closeFile(FileHandle& file);

// An advisory exclusive lock (flock) that never waits; false when another
// open description holds one.
bool lockExclusiveNoWait(FileHandle& file);

// Opens a real directory (no symlink) and takes an exclusive lock on it,
// waiting a short while for another holder; false when it cannot.
bool openDirectoryLock(FileHandle& file, const std::string& dir);

bool fileSize(const FileHandle& file, uint64_t& size);
bool modificationTime(const FileHandle& file, int64_t& seconds, int64_t& nanoseconds);
// Reads up to `size` bytes at `offset`; `got` is what was read (0 at the end).
bool readAt(const FileHandle& file, uint64_t offset, void* buffer, size_t size, size_t& got);
bool writeAt(const FileHandle& file, uint64_t offset, const void* data, size_t size);
bool truncateFile(const FileHandle& file, uint64_t size);
// Puts the file's content on the disk before a rename makes it visible.
bool syncFile(const FileHandle& file);

// True when `path` can be opened for reading.
bool canOpenForReading(const std::string& path);

enum class StatOutcome { FOUND, MISSING, FAILED };
struct PathStatus {
  StatOutcome outcome = StatOutcome::FAILED;
  bool isDirectory = false;
  uint64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
};
// Tells a missing path from one that cannot be examined.
PathStatus pathStatus(const std::string& path);

int currentProcessId();

}  // namespace talmir::platform
