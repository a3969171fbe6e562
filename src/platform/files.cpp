#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/clock.h"
#include "platform/crash_points.h"
#include "platform/safe_files.h"

namespace talmir::platform {

namespace {

std::string directoryForOpen(const std::string& dir) { return dir.empty() ? "." : dir; }

bool statPath(const std::string& path, struct stat& st) {
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string findEntryIgnoringCase(const std::string& dir, const std::string& name) {
  std::string direct = dir.empty() ? name : dir + (dir.back() == '/' ? "" : "/") + name;
  if (::access(direct.c_str(), F_OK) == 0) return name;  // exact name wins
  DIR* d = ::opendir(directoryForOpen(dir).c_str());
  if (!d) return name;
  std::string found = name;
  while (dirent* entry = ::readdir(d)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

std::string resolvePath(const std::string& path) {
  if (path.empty()) return path;
  std::string result;
  size_t pos = 0;
  if (path[0] == '/') {
    result = "/";
    pos = 1;
  }
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (!part.empty() && part != "." && part != "..")
      result += findEntryIgnoringCase(result, part);
    else
      result += part;
    if (slash == std::string::npos) break;
    result += '/';
    pos = slash + 1;
  }
  return result;
}

bool pathExists(const std::string& path) {
  struct stat st;
  return statPath(path, st);
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return statPath(path, st) && S_ISREG(st.st_mode);
}

std::string currentDirectory() {
  char buffer[4096];
  if (!::getcwd(buffer, sizeof buffer)) return "./";
  std::string dir = buffer;
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool changeDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::optional<std::string> environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

static FileInfo infoFromStat(std::string name, const struct stat& st) {
  FileInfo info;
  info.name = std::move(name);
  info.isDirectory = S_ISDIR(st.st_mode);
  info.isRegularFile = S_ISREG(st.st_mode);
  info.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  info.modifiedSeconds = st.st_mtim.tv_sec;
  info.modifiedNanoseconds = st.st_mtim.tv_nsec;
  return info;
}

// Calls visit(dirFd, entry) for every entry but "." and "..".
template <typename Visit>
static bool walkDirectory(const std::string& dir, Visit visit) {
  int dirFd = ::open(directoryForOpen(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return false;
  DIR* d = ::fdopendir(dirFd);
  if (!d) {
    ::close(dirFd);
    return false;
  }
  // A directory that breaks off in the middle (a bad entry, an I/O error)
  // is not read: a listing without some names would hide their mail.
  for (;;) {
    errno = 0;
    dirent* entry = ::readdir(d);
    if (!entry) break;
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    visit(dirFd, *entry);
  }
  int failure = errno;
  ::closedir(d);
  errno = failure;
  return failure == 0;
}

bool listDirectory(const std::string& dir, std::vector<FileInfo>& out) {
  return walkDirectory(dir, [&](int dirFd, const dirent& entry) {
    struct stat st;
    if (::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
      out.push_back(infoFromStat(entry.d_name, st));
  });
}

bool visitEntryNames(
    const std::string& dir,
    const std::function<void(std::string_view name, bool isDirectory, bool isRegular)>& visit) {
  return walkDirectory(dir, [&](int dirFd, const dirent& entry) {
    bool isDirectory = entry.d_type == DT_DIR, isRegular = entry.d_type == DT_REG;
    if (entry.d_type == DT_UNKNOWN) {  // a file system without types in its directories
      struct stat st;
      if (::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
      isDirectory = S_ISDIR(st.st_mode);
      isRegular = S_ISREG(st.st_mode);
    }
    visit(entry.d_name, isDirectory, isRegular);
  });
}

bool listEntryNames(const std::string& dir, std::vector<EntryName>& out) {
  return visitEntryNames(dir, [&](std::string_view name, bool isDirectory, bool isRegular) {
    out.push_back(EntryName{std::string(name), isDirectory, isRegular});
  });
}

std::optional<FileInfo> fileInfo(const std::string& path) {
  struct stat st;
  if (!statPath(path, st)) return std::nullopt;
  size_t slash = path.find_last_of('/');
  return infoFromStat(slash == std::string::npos ? path : path.substr(slash + 1), st);
}

std::FILE* openRegularFileStream(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "r");
  if (!file) ::close(fd);
  return file;
}

bool readWholeFile(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // never waits on a pipe
  if (fd < 0) return false;
  out.clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

static bool writeAll(int fd, const std::string& data) {
  size_t allowed = crashPointForWrite(data.size());
  size_t done = 0;
  while (done < data.size()) {
    if (done == allowed) crashAfterTornWrite();
    size_t chunk = done < allowed ? allowed - done : data.size() - done;
    ssize_t n = ::write(fd, data.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool writeWholeFile(const std::string& path, const std::string& data) {
  crashPoint(FileChange::CREATE);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = writeAll(fd, data);
  return ::close(fd) == 0 && ok;
}

static int openForAppending(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
}

// One write call: O_APPEND makes it land whole at the end.
static bool appendWhole(int fd, const std::string& data) {
  ssize_t n;
  do {
    n = ::write(fd, data.data(), data.size());
  } while (n < 0 && errno == EINTR);
  bool whole = n == static_cast<ssize_t>(data.size());
  // A piece of a line (full disk) would be read as a line of its own: take it back.
  if (!whole && n > 0) {
    off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (end >= n) (void)::ftruncate(fd, end - n);
  }
  return whole;
}

bool appendToFile(const std::string& path, const std::string& data) {
  crashPoint(FileChange::WRITE);
  int fd = openForAppending(path);
  if (fd < 0) return false;
  bool whole = appendWhole(fd, data);
  ::close(fd);
  return whole;
}

namespace {

// The log stays open for a burst of lines (a command over many nodes logs
// one a node): it is opened again by its path once a second has passed, so
// that a log rotated meanwhile is followed within that second, and at once
// when it was removed.
struct OpenLog {
  std::mutex mutex;
  std::string path;
  int fd = -1;
  uint32_t openedAt = 0;
};
constexpr uint32_t LOG_REOPEN_MS = 1000;

OpenLog& openLog() {
  static OpenLog* log = new OpenLog;  // lines may come from any thread until the end
  return *log;
}

}  // namespace

bool appendLogLine(const std::string& path, const std::string& line) {
  OpenLog& log = openLog();
  std::lock_guard lock(log.mutex);
  uint32_t now = millisecondCounter();
  struct stat st;
  bool removed = log.fd >= 0 && (::fstat(log.fd, &st) != 0 || st.st_nlink == 0);
  if (log.fd < 0 || removed || log.path != path || now - log.openedAt >= LOG_REOPEN_MS) {
    if (log.fd >= 0) ::close(log.fd);
    log.fd = openForAppending(path);
    log.path = path;
    log.openedAt = now;
    if (log.fd < 0) return false;
  }
  return appendWhole(log.fd, line);
}

bool removeFile(const std::string& path) {
  crashPoint(FileChange::UNLINK);
  traceNamed(FileChange::UNLINK, path);
  return ::unlink(path.c_str()) == 0;
}

std::string lastErrorText() { return std::strerror(errno); }

bool removeDirectory(const std::string& path) {
  crashPoint(FileChange::RMDIR);
  return ::rmdir(path.c_str()) == 0;
}

bool makeDirectory(const std::string& path) {
  crashPoint(FileChange::MKDIR);
  return ::mkdir(path.c_str(), 0755) == 0;
}

bool replaceFile(const std::string& from, const std::string& to) {
  // The content first, then the name, then the directory: a power cut keeps
  // either the old file or the whole new one.
  if (!syncNamedFile(from)) return false;
  crashPoint(FileChange::RENAME);
  traceNamed(FileChange::RENAME, from, to);
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  size_t slash = to.find_last_of('/');
  syncDirectory(slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash));
  return true;
}

bool isSymbolicLink(const std::string& path) {
  struct stat st;
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Empties the directory open as dirFd, depth first; subdirectories are
// opened without following links, so nothing outside is ever touched.
static bool emptyDirectoryAt(int dirFd, int depth) {
  DIR* d = ::fdopendir(dirFd);
  if (!d) {
    ::close(dirFd);
    return false;
  }
  std::vector<std::pair<std::string, bool>> entries;
  while (dirent* entry = ::readdir(d)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat st;
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    entries.emplace_back(entry->d_name, S_ISDIR(st.st_mode));
  }
  bool ok = true;
  for (const auto& [name, isDir] : entries) {
    if (isDir) {
      int sub =
          depth < 64 ? ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
      ok = sub >= 0 && emptyDirectoryAt(sub, depth + 1) && ok;
      ok = ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0 && ok;
    } else {
      ok = ::unlinkat(dirFd, name.c_str(), 0) == 0 && ok;
    }
  }
  ::closedir(d);
  return ok;
}

bool removeDirectoryContents(const std::string& dir) {
  int dirFd = ::open(directoryForOpen(dir).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return dirFd >= 0 && emptyDirectoryAt(dirFd, 0);
}

}  // namespace talmir::platform
