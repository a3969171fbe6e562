// Fault injection for the crash tests. Every call of this layer that changes
// the file system (create, write, rename, link, unlink, truncate, mkdir,
// rmdir) passes a crash point first. With TALMIR_CRASH_AT=k in the
// environment the process is killed (SIGKILL, no clean-up) at the k-th one;
// with TALMIR_CRASH_TORN=1 as well, a write at that point does half of its
// bytes before the kill, as a power cut or a full disk might leave it. The
// log's own appends do not count: the log is not mail.
//
// With TALMIR_CRASH_TRACE=file every write, sync, rename, link and unlink is
// also appended to that file, one line each, naming files by device and
// inode: the crash tests read the order back to check that what a rename
// makes visible was on the disk first (a power cut keeps the rename and
// loses unsynced data), and that its directory was synced after.
#pragma once

#include <cstddef>
#include <string>

namespace talmir::platform {

enum class FileChange {
  CREATE,
  WRITE,
  RENAME,
  LINK,
  UNLINK,
  TRUNCATE,
  MKDIR,
  RMDIR,
  SYNC,
  SYNC_DIRECTORY,
  SYNC_FILE_SYSTEM
};

// Passes one crash point; does not return when it is the chosen one.
void crashPoint(FileChange change);

// For a write of `size` bytes: how many bytes to write before
// crashAfterTornWrite ends the process (`size` when this is no crash point).
size_t crashPointForWrite(size_t size);
// Ends the process when the write just done was the torn one.
void crashAfterTornWrite();

// Trace lines (only with TALMIR_CRASH_TRACE), fields split by tabs:
// "write|sync|syncdir F path" for a change of the open file F, "syncfs F
// path" for the sync of the whole file system F lies on,
// "rename|link F from D to" for the file F given a name in the directory D,
// "unlink F path"; F and D are "device:inode".
bool tracing();
void traceOpenFile(FileChange change, int fd);
void traceNamed(FileChange change, const std::string& from, const std::string& to = "");

}  // namespace talmir::platform
