#include "platform/file_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"

namespace talmir::platform {

namespace {

constexpr uint32_t WATCHED_EVENTS =
    IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CLOSE_WRITE | IN_ATTRIB;

std::optional<FileIdentity> fromStat(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// True when one of the notices waiting on the descriptor names the file.
bool noticesNameFile(const FileWatch& watch) {
  alignas(inotify_event) char buffer[4096];
  bool named = false;
  for (;;) {
    ssize_t n = ::read(watch.notifyFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return named;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // A lost notice (queue overflow) may have been about the file.
      if (event->mask & IN_Q_OVERFLOW) named = true;
      if (event->len > 0 && watch.name == event->name) named = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

void drainWake(int fd) {
  char buffer[64];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

std::optional<FileIdentity> identityOf(const FileHandle& file) {
  struct stat st;
  if (!file.isOpen() || ::fstat(file.fd, &st) != 0) return std::nullopt;
  return fromStat(st);
}

std::optional<FileIdentity> identityAt(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return fromStat(st);
}

bool openFileWatch(FileWatch& watch, const std::string& path) {
  closeFileWatch(watch);
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    watch.wakeRead = wake[0];
    watch.wakeWrite = wake[1];
  }
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  watch.name = slash == std::string::npos ? path : path.substr(slash + 1);
  watch.notifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch.notifyFd < 0) return false;
  if (::inotify_add_watch(watch.notifyFd, dir.c_str(), WATCHED_EVENTS) < 0) {
    ::close(watch.notifyFd);
    watch.notifyFd = -1;
    return false;
  }
  return true;
}

void closeFileWatch(FileWatch& watch) {
  for (int* fd : {&watch.notifyFd, &watch.wakeRead, &watch.wakeWrite}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

WatchResult waitForFileChange(FileWatch& watch, int timeoutMs) {
  const uint32_t start = millisecondCounter();
  for (;;) {
    int left = timeoutMs - static_cast<int>(millisecondCounter() - start);
    if (left <= 0) return WatchResult::TIMED_OUT;
    pollfd fds[2] = {{watch.wakeRead, POLLIN, 0}, {watch.notifyFd, POLLIN, 0}};
    int n = ::poll(fds, 2, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      sleepMs(static_cast<unsigned>(left));  // no wait of the system's to use: sleep the time out
      return WatchResult::TIMED_OUT;
    }
    if (n == 0) return WatchResult::TIMED_OUT;
    if (fds[0].revents & POLLIN) {
      drainWake(watch.wakeRead);
      return WatchResult::WOKEN;
    }
    // Other files of the directory change too; only this one's notices count.
    if ((fds[1].revents & POLLIN) && noticesNameFile(watch)) return WatchResult::CHANGED;
  }
}

void wakeFileWatch(FileWatch& watch) {
  if (watch.wakeWrite < 0) return;
  char byte = 1;
  ssize_t ignored = ::write(watch.wakeWrite, &byte, 1);
  (void)ignored;
}

}  // namespace talmir::platform
