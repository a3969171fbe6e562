#include "platform/safe_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/crash_points.h"

namespace talmir::platform {

namespace {

EntryStatus statusFrom(const struct stat& st) {
  EntryStatus status;
  status.kind = S_ISREG(st.st_mode)   ? EntryKind::REGULAR
                : S_ISDIR(st.st_mode) ? EntryKind::DIRECTORY
                                      : EntryKind::OTHER;
  status.size = static_cast<uint64_t>(st.st_size);
  status.device = static_cast<uint64_t>(st.st_dev);
  status.inode = static_cast<uint64_t>(st.st_ino);
  status.links = static_cast<uint64_t>(st.st_nlink);
  status.modifiedSeconds = st.st_mtim.tv_sec;
  status.modifiedNanoseconds = st.st_mtim.tv_nsec;
  status.ownerId = static_cast<uint32_t>(st.st_uid);
  status.mode = static_cast<uint32_t>(st.st_mode & 07777);
  return status;
}

FsResult resultOf(int rc) {
  if (rc == 0) return FsResult::OK;
  switch (errno) {
    case EEXIST:
    case ENOTEMPTY:
      return FsResult::EXISTS;
    case ENOENT:
      return FsResult::MISSING;
    case EXDEV:
      return FsResult::CROSS_DEVICE;
    case EINVAL:
    case ENOSYS:
    case EPERM:
    case EOPNOTSUPP:
      return FsResult::NOT_SUPPORTED;
    default:
      return FsResult::FAILED;
  }
}

int renameNoReplaceCall(const char* from, const char* to) {
#ifdef SYS_renameat2
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 1 /* RENAME_NOREPLACE */));
#else
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

EntryStatus entryStatus(const std::string& path) {
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
    EntryStatus status;
    status.kind =
        path.empty() || errno == ENOENT || errno == ENOTDIR ? EntryKind::MISSING : EntryKind::FAILED;
    return status;
  }
  return statusFrom(st);
}

EntryStatus openFileStatus(const FileHandle& file) {
  struct stat st;
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0) return EntryStatus{};
  return statusFrom(st);
}

uint32_t runningUserId() { return static_cast<uint32_t>(::geteuid()); }

bool openRegularForReading(FileHandle& file, const std::string& path) {
  closeFile(file);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  file.fd = fd;
  if (openFileStatus(file).kind != EntryKind::REGULAR) {
    closeFile(file);
    return false;
  }
  return true;
}

FsResult createNewFile(FileHandle& file, const std::string& path) {
  closeFile(file);
  crashPoint(FileChange::CREATE);
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return resultOf(-1);
  file.fd = fd;
  return FsResult::OK;
}

FsResult writeNewFile(const std::string& path, const std::string& content, bool synced) {
  FileHandle file;
  FsResult created = createNewFile(file, path);
  if (created != FsResult::OK) return created;
  if (writeAt(file, 0, content.data(), content.size()) && (!synced || syncFile(file))) return FsResult::OK;
  closeFile(file);
  removeName(path);
  return FsResult::FAILED;
}

bool readFileStart(const std::string& path, size_t maxBytes, std::string& content) {
  FileHandle file;
  content.assign(maxBytes, '\0');
  size_t got = 0;
  if (!openRegularForReading(file, path) || !readAt(file, 0, content.data(), maxBytes, got)) return false;
  content.resize(got);
  return true;
}

FsResult renameNoReplace(const std::string& from, const std::string& to) {
  crashPoint(FileChange::RENAME);
  traceNamed(FileChange::RENAME, from, to);
  if (renameNoReplaceCall(from.c_str(), to.c_str()) == 0) return FsResult::OK;
  FsResult result = resultOf(-1);
  if (result != FsResult::NOT_SUPPORTED) return result;
  // A file system without renameat2: a second name, then the first one goes.
  if (::link(from.c_str(), to.c_str()) != 0) return resultOf(-1);
  crashPoint(FileChange::UNLINK);
  return resultOf(::unlink(from.c_str()));
}

FsResult renameReplacing(const std::string& from, const std::string& to) {
  crashPoint(FileChange::RENAME);
  traceNamed(FileChange::RENAME, from, to);
  return resultOf(::rename(from.c_str(), to.c_str()));
}

FsResult linkNew(const std::string& from, const std::string& to) {
  crashPoint(FileChange::LINK);
  traceNamed(FileChange::LINK, from, to);
  return resultOf(::link(from.c_str(), to.c_str()));
}

FsResult removeName(const std::string& path) {
  crashPoint(FileChange::UNLINK);
  traceNamed(FileChange::UNLINK, path);
  return resultOf(::unlink(path.c_str()));
}

bool syncDirectory(const std::string& dir) {
  int fd;
  do {
    fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  traceOpenFile(FileChange::SYNC_DIRECTORY, fd);
  bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

bool syncNamedFile(const std::string& path) {
  FileHandle file;
  return openRegularForReading(file, path) && syncFile(file);
}

bool syncNamedFiles(const std::vector<std::string>& paths) {
  std::vector<FileHandle> files(paths.size());
  bool synced = true;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!openRegularForReading(files[i], paths[i])) {
      synced = false;
      continue;
    }
    ::sync_file_range(files[i].fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  for (auto& file : files)
    if (file.fd >= 0) synced = syncFile(file) && synced;
  return synced;
}

bool syncFileSystemOf(const std::string& dir) {
  int fd;
  do {
    fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  traceOpenFile(FileChange::SYNC_FILE_SYSTEM, fd);
  bool synced = ::syncfs(fd) == 0;
  ::close(fd);
  return synced;
}

FsResult makeDirectoryIfMissing(const std::string& path) {
  EntryStatus status = entryStatus(path);
  if (status.kind == EntryKind::DIRECTORY) return FsResult::OK;
  if (status.kind != EntryKind::MISSING) {
    if (status.kind != EntryKind::FAILED) errno = ENOTDIR;  // a file, link or device has the name
    return FsResult::FAILED;
  }
  crashPoint(FileChange::MKDIR);
  if (::mkdir(path.c_str(), 0755) == 0) return FsResult::OK;
  return errno == EEXIST && entryStatus(path).kind == EntryKind::DIRECTORY ? FsResult::OK : resultOf(-1);
}

bool readLine(ChunkReader& reader, std::string& line, size_t maxLength) {
  line.clear();
  for (;;) {
    size_t newline = reader.pending.find('\n', reader.position);
    size_t available = reader.pending.size() - reader.position;
    if (newline != std::string::npos) {
      size_t length = newline + 1 - reader.position;
      if (length > maxLength + 1) break;
      line.assign(reader.pending, reader.position, length);
      reader.position = newline + 1;
      return true;
    }
    if (available > maxLength) break;
    if (reader.atEnd) {
      line.assign(reader.pending, reader.position, available);
      reader.pending.clear();
      reader.position = 0;
      return !line.empty();
    }
    reader.pending.erase(0, reader.position);
    reader.position = 0;
    char buffer[ChunkReader::CHUNK];
    size_t got = 0;
    if (!reader.file || !readAt(*reader.file, reader.offset, buffer, sizeof buffer, got)) {
      reader.failed = true;
      return false;
    }
    reader.offset += got;
    reader.atEnd = got < sizeof buffer;
    reader.pending.append(buffer, got);
  }
  reader.failed = true;  // a line longer than any this reader takes
  return false;
}

bool copyRange(const FileHandle& in, uint64_t inOffset, const FileHandle& out, uint64_t outOffset,
               uint64_t length) {
  std::vector<char> buffer(ChunkReader::CHUNK);
  while (length > 0) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(length, buffer.size()));
    size_t got = 0;
    if (!readAt(in, inOffset, buffer.data(), want, got) || got != want) return false;
    if (!writeAt(out, outOffset, buffer.data(), got)) return false;
    inOffset += got;
    outOffset += got;
    length -= got;
  }
  return true;
}

}  // namespace talmir::platform
