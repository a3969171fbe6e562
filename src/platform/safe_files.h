// File access for the mailer's directories, which other programs (and users)
// share with us: a symlink is never followed, a pipe or device is never
// opened as a file, and a new name is never made over an existing one by
// accident. Every change passes a crash point (platform/crash_points.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_handle.h"

namespace talmir::platform {

enum class EntryKind { MISSING, REGULAR, DIRECTORY, OTHER, FAILED };

// What a name is, the name itself (lstat): a symlink is OTHER.
struct EntryStatus {
  EntryKind kind = EntryKind::FAILED;
  uint64_t size = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t links = 0;  // names the file has
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  uint32_t ownerId = 0;
  uint32_t mode = 0;  // permission bits
  bool sameFileAs(const EntryStatus& other) const {
    return kind != EntryKind::MISSING && kind != EntryKind::FAILED && device == other.device &&
           inode == other.inode;
  }
};
EntryStatus entryStatus(const std::string& path);
// The status of an open file.
EntryStatus openFileStatus(const FileHandle& file);
// The user whose rights this process works with (effective id).
uint32_t runningUserId();

enum class FsResult { OK, EXISTS, MISSING, CROSS_DEVICE, NOT_SUPPORTED, FAILED };

// Opens an existing regular file for reading; false for a symlink, a pipe,
// a device, a directory or a missing file.
bool openRegularForReading(FileHandle& file, const std::string& path);
// Creates `path` for writing; EXISTS when the name is taken (by anything).
FsResult createNewFile(FileHandle& file, const std::string& path);

// Creates `path` (EXISTS when the name is taken) holding `content`, with
// `synced` on the disk when it returns OK; a file that could not be written
// whole is removed again.
FsResult writeNewFile(const std::string& path, const std::string& content, bool synced = false);
// The first `maxBytes` bytes of a regular file; false when it is none.
bool readFileStart(const std::string& path, size_t maxBytes, std::string& content);

// Renames without replacing: EXISTS when `to` is taken.
FsResult renameNoReplace(const std::string& from, const std::string& to);
// Renames, replacing what `to` names: one atomic step.
FsResult renameReplacing(const std::string& from, const std::string& to);
// A second name for a file; EXISTS when `to` is taken, CROSS_DEVICE or
// NOT_SUPPORTED when the file system cannot.
FsResult linkNew(const std::string& from, const std::string& to);
FsResult removeName(const std::string& path);
// Puts a directory's entries on the disk: after a rename, so that a power cut
// does not take the rename back (and with it what followed it). Without
// "/" at the end or with it.
bool syncDirectory(const std::string& dir);
// Puts the content of the regular file `path` on the disk (syncFile by name,
// for a file another program wrote).
bool syncNamedFile(const std::string& path);
// The same for many files at once: the writing back of each is started
// first, then each is waited for, so that the disk takes them in one sweep
// and the file system commits their metadata together rather than once a
// file. False when any could not be synced.
bool syncNamedFiles(const std::vector<std::string>& paths);
// Puts everything written on the file system `dir` lies on onto the disk,
// metadata too, in one step (syncfs): for many new files at once, one wait
// for the disk instead of one a file.
bool syncFileSystemOf(const std::string& dir);
FsResult makeDirectoryIfMissing(const std::string& path);

// Reads a regular file a chunk at a time, so that no file, however large,
// is held in memory whole. Lines are handed over with their line end.
struct ChunkReader {
  static constexpr size_t CHUNK = 65536;
  FileHandle* file = nullptr;
  uint64_t offset = 0;
  std::string pending;  // read but not handed over yet, from `position` on
  size_t position = 0;
  bool failed = false;
  bool atEnd = false;
};
// Next line, its "\n" kept (the last line may have none). False at the end
// or on a read error (then reader.failed). A line longer than `maxLength`
// (its line end not counted) is not read: the reader fails.
bool readLine(ChunkReader& reader, std::string& line, size_t maxLength);

// Copies `length` bytes from `in` at `inOffset` to `out` at `outOffset` in
// bounded chunks; false on a short read or a failed write.
bool copyRange(const FileHandle& in, uint64_t inOffset, const FileHandle& out, uint64_t outOffset,
               uint64_t length);

}  // namespace talmir::platform
