#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/crash_points.h"
#include "platform/safe_files.h"

namespace talmir::platform {

namespace {

constexpr unsigned LONGEST_PAUSE_MS = 50;

bool tryLock(int fd, LockKind kind, int& error) {
  int operation = (kind == LockKind::SHARED ? LOCK_SH : LOCK_EX) | LOCK_NB;
  int rc;
  do {
    rc = ::flock(fd, operation);
  } while (rc != 0 && errno == EINTR);
  error = rc == 0 ? 0 : errno;
  return rc == 0;
}

bool stillAtPath(int fd, const std::string& path) {
  struct stat opened, named;
  if (::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// errno tells why not, for the caller's message.
bool isRegularFile(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  if (S_ISREG(st.st_mode)) return true;
  errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  return false;
}

int openFlags(bool write, bool create) {
  int flags = O_CLOEXEC | O_NONBLOCK | (write ? O_RDWR : O_RDONLY);
  return create ? flags | O_CREAT : flags;
}

}  // namespace

LockedOpen openLocked(FileHandle& file, const std::string& path, bool write, bool create, LockKind kind,
                      unsigned timeoutMs) {
  const uint32_t start = millisecondCounter();
  unsigned pause = 1;
  closeFile(file);
  for (;;) {
    if (!file.isOpen()) {
      do {
        file.fd = ::open(path.c_str(), openFlags(write, create), 0644);
      } while (file.fd < 0 && errno == EINTR);
      if (file.fd < 0) return errno == ENOENT || errno == ENOTDIR ? LockedOpen::MISSING : LockedOpen::FAILED;
      if (!isRegularFile(file.fd)) {
        const int error = errno;
        closeFile(file);
        errno = error;
        return LockedOpen::FAILED;
      }
    }
    int error = 0;
    if (tryLock(file.fd, kind, error)) {
      if (stillAtPath(file.fd, path)) return LockedOpen::OPENED;
      closeFile(file);  // replaced or removed while we waited: take the one there now
    } else if (error != EWOULDBLOCK) {
      closeFile(file);
      errno = error;  // closing must not hide why
      return LockedOpen::FAILED;
    }
    if (millisecondCounter() - start >= timeoutMs) {
      closeFile(file);
      errno = EWOULDBLOCK;
      return LockedOpen::LOCKED;
    }
    if (file.isOpen()) {
      sleepMs(pause);
      pause = std::min(pause * 2, LONGEST_PAUSE_MS);
    }
  }
}

namespace {

bool writeAllTo(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void syncDirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  syncDirectory(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
}

}  // namespace

bool replaceFileWith(const std::string& target, const std::string& tempPath, const std::string& data) {
  ::unlink(tempPath.c_str());
  crashPoint(FileChange::CREATE);
  int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat old;
  if (::stat(target.c_str(), &old) == 0) (void)::fchmod(fd, old.st_mode & 07777);
  crashPoint(FileChange::WRITE);
  traceOpenFile(FileChange::WRITE, fd);
  bool ok = writeAllTo(fd, data);
  traceOpenFile(FileChange::SYNC, fd);
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) crashPoint(FileChange::RENAME);
  if (ok) traceNamed(FileChange::RENAME, tempPath, target);
  if (ok && ::rename(tempPath.c_str(), target.c_str()) == 0) {
    syncDirectoryOf(target);
    return true;
  }
  ::unlink(tempPath.c_str());
  return false;
}

std::string realPathOf(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace talmir::platform
