// Fault injection for the crash tests. Every call of this layer that changes
// the file system (create, write, rename, link, unlink, truncate, mkdir,
// rmdir) passes a crash point first. With TALMIR_CRASH_AT=k in the
// environment the process is killed (SIGKILL, no clean-up) at the k-th one;
// with TALMIR_CRASH_TORN=1 as well, a write at that point does half of its
// bytes before the kill, as a power cut or a full disk might leave it. The
// log's own appends do not count: the log is not mail.
#pragma once

#include <cstddef>

namespace talmir::platform {

enum class FileChange { CREATE, WRITE, RENAME, LINK, UNLINK, TRUNCATE, MKDIR, RMDIR };

// Passes one crash point; does not return when it is the chosen one.
void crashPoint(FileChange change);

// For a write of `size` bytes: how many bytes to write before
// crashAfterTornWrite ends the process (`size` when this is no crash point).
size_t crashPointForWrite(size_t size);
// Ends the process when the write just done was the torn one.
void crashAfterTornWrite();

}  // namespace talmir::platform
