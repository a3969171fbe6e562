#include "platform/file_handle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/crash_points.h"

namespace talmir::platform {

FileHandle::~FileHandle() { closeFile(*this); }

bool openFile(FileHandle& file, const std::string& path, OpenMode mode) {
  closeFile(file);
  // O_NONBLOCK: a pipe under an outbound name must not hold the open for ever.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case OpenMode::READ:
      flags |= O_RDONLY;
      break;
    case OpenMode::READ_WRITE:
      flags |= O_RDWR;
      break;
    case OpenMode::WRITE_EXISTING:
      flags |= O_WRONLY;
      break;
    case OpenMode::WRITE_CREATE:
      flags |= O_WRONLY | O_CREAT;
      break;
    case OpenMode::WRITE_CREATE_TRUNCATE:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case OpenMode::CREATE_NEW:
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
  }
  if (flags & O_CREAT) crashPoint(FileChange::CREATE);
  do {
    file.fd = ::open(path.c_str(), flags, 0644);
  } while (file.fd < 0 && errno == EINTR);
  return file.fd >= 0;
}

void closeFile(FileHandle& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
}

bool lockExclusiveNoWait(FileHandle& file) {
  return file.fd >= 0 && ::flock(file.fd, LOCK_EX | LOCK_NB) == 0;
}

bool openDirectoryLock(FileHandle& file, const std::string& dir) {
  closeFile(file);
  file.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (file.fd < 0) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::flock(file.fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    ::usleep(20000);
  }
  closeFile(file);
  return false;
}

bool fileSize(const FileHandle& file, uint64_t& size) {
  struct stat st;
  if (::fstat(file.fd, &st) != 0) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool modificationTime(const FileHandle& file, int64_t& seconds, int64_t& nanoseconds) {
  struct stat st;
  if (::fstat(file.fd, &st) != 0) return false;
  seconds = st.st_mtim.tv_sec;
  nanoseconds = st.st_mtim.tv_nsec;
  return true;
}

bool readAt(const FileHandle& file, uint64_t offset, void* buffer, size_t size, size_t& got) {
  got = 0;
  while (got < size) {
    ssize_t n =
        ::pread(file.fd, static_cast<char*>(buffer) + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return true;
}

// A write passes one crash point; a torn one does half its bytes first.
bool writeAt(const FileHandle& file, uint64_t offset, const void* data, size_t size) {
  size_t allowed = crashPointForWrite(size);
  traceOpenFile(FileChange::WRITE, file.fd);
  size_t done = 0;
  while (done < size) {
    if (done == allowed) crashAfterTornWrite();
    size_t chunk = done < allowed ? allowed - done : size - done;
    ssize_t n =
        ::pwrite(file.fd, static_cast<const char*>(data) + done, chunk, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool truncateFile(const FileHandle& file, uint64_t size) {
  crashPoint(FileChange::TRUNCATE);
  return ::ftruncate(file.fd, static_cast<off_t>(size)) == 0;
}

bool syncFile(const FileHandle& file) {
  traceOpenFile(FileChange::SYNC, file.fd);
  return ::fsync(file.fd) == 0;
}

bool canOpenForReading(const std::string& path) {
  FileHandle file;
  return openFile(file, path, OpenMode::READ);
}

PathStatus pathStatus(const std::string& path) {
  PathStatus status;
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    bool missing = path.empty() || errno == ENOENT || errno == ENOTDIR;
    status.outcome = missing ? StatOutcome::MISSING : StatOutcome::FAILED;
    return status;
  }
  status.outcome = StatOutcome::FOUND;
  status.isDirectory = S_ISDIR(st.st_mode);
  status.size = static_cast<uint64_t>(st.st_size);
  status.modifiedSeconds = st.st_mtim.tv_sec;
  status.modifiedNanoseconds = st.st_mtim.tv_nsec;
  return status;
}

int currentProcessId() { return static_cast<int>(::getpid()); }

}  // namespace talmir::platform
