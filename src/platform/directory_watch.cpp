#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/file_watch.h"

namespace talmir::platform {

namespace {

// Written whole by the mailer (close after write), created, removed or
// renamed; IN_MODIFY too, since binkd marks sent lines of a flow file in place.
constexpr uint32_t DIRECTORY_EVENTS = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                      IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

constexpr uint32_t NAME_EVENTS =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

std::atomic<int> watchLimit{-1};

std::string withSlash(const std::string& dir) { return !dir.empty() && dir.back() == '/' ? dir : dir + "/"; }

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void drainPipe(int fd) {
  char buffer[64];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

// The watch of a directory that went away or moved: its notices end.
void forgetDescriptor(DirectoryWatch& watch, int wd) {
  auto it = watch.dirs.find(wd);
  if (it == watch.dirs.end()) return;
  watch.byPath.erase(it->second);
  watch.dirs.erase(it);
}

void decode(DirectoryWatch& watch, const inotify_event& event, std::vector<DirectoryNotice>& out) {
  if (event.mask & IN_Q_OVERFLOW) {
    out.push_back({DirectoryNotice::OVERFLOW, {}, {}, false, false});
    return;
  }
  std::lock_guard lock(watch.mutex);
  auto it = watch.dirs.find(event.wd);
  if (it == watch.dirs.end()) return;  // removed meanwhile
  if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
    out.push_back({DirectoryNotice::DIRECTORY_GONE, it->second, {}, false, false});
    if (event.mask & IN_MOVE_SELF) ::inotify_rm_watch(watch.notifyFd, event.wd);
    forgetDescriptor(watch, event.wd);
    return;
  }
  if (event.len == 0) return;
  const bool present = (event.mask & (IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY)) != 0;
  out.push_back({DirectoryNotice::NAME, it->second, std::string(event.name), present, (event.mask & IN_ISDIR) != 0});
}

void readNotices(DirectoryWatch& watch, std::vector<DirectoryNotice>& out) {
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = ::read(watch.notifyFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      decode(watch, *event, out);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

}  // namespace

void setDirectoryWatchLimit(int limit) { watchLimit = limit; }

bool openDirectoryWatch(DirectoryWatch& watch) {
  closeDirectoryWatch(watch);
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    watch.wakeRead = wake[0];
    watch.wakeWrite = wake[1];
  }
  watch.notifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  return watch.notifyFd >= 0;
}

void closeDirectoryWatch(DirectoryWatch& watch) {
  std::lock_guard lock(watch.mutex);
  closeFd(watch.notifyFd);
  closeFd(watch.wakeRead);
  closeFd(watch.wakeWrite);
  watch.dirs.clear();
  watch.byPath.clear();
}

WatchAdd addDirectoryWatch(DirectoryWatch& watch, const std::string& dir, bool namesOnly) {
  const std::string path = withSlash(dir);
  std::lock_guard lock(watch.mutex);
  if (watch.notifyFd < 0) return WatchAdd::FAILED;
  if (watch.byPath.count(path)) return WatchAdd::ADDED;
  const int limit = watchLimit;
  if (limit >= 0 && static_cast<int>(watch.dirs.size()) >= limit) return WatchAdd::LIMIT;
  int wd = ::inotify_add_watch(watch.notifyFd, path.c_str(), namesOnly ? NAME_EVENTS : DIRECTORY_EVENTS);
  if (wd < 0) return errno == ENOSPC ? WatchAdd::LIMIT : WatchAdd::FAILED;
  // The same directory under two paths (a link) gives the same descriptor.
  if (auto old = watch.dirs.find(wd); old != watch.dirs.end()) watch.byPath.erase(old->second);
  watch.dirs[wd] = path;
  watch.byPath[path] = wd;
  return WatchAdd::ADDED;
}

void removeDirectoryWatch(DirectoryWatch& watch, const std::string& dir) {
  std::lock_guard lock(watch.mutex);
  auto it = watch.byPath.find(withSlash(dir));
  if (it == watch.byPath.end()) return;
  ::inotify_rm_watch(watch.notifyFd, it->second);
  watch.dirs.erase(it->second);
  watch.byPath.erase(it);
}

bool isDirectoryWatched(DirectoryWatch& watch, const std::string& dir) {
  std::lock_guard lock(watch.mutex);
  return watch.byPath.count(withSlash(dir)) != 0;
}

WatchResult waitForDirectoryNotices(DirectoryWatch& watch, int timeoutMs, std::vector<DirectoryNotice>& out) {
  pollfd fds[2] = {{watch.wakeRead, POLLIN, 0}, {watch.notifyFd, POLLIN, 0}};
  int n = ::poll(fds, 2, timeoutMs);
  if (n < 0 && errno == EINTR) return WatchResult::TIMED_OUT;
  if (n <= 0) return WatchResult::TIMED_OUT;
  const size_t before = out.size();
  if (fds[1].revents & POLLIN) readNotices(watch, out);
  if (fds[0].revents & POLLIN) {
    drainPipe(watch.wakeRead);
    return WatchResult::WOKEN;
  }
  return out.size() > before ? WatchResult::CHANGED : WatchResult::TIMED_OUT;
}

void wakeDirectoryWatch(DirectoryWatch& watch) {
  if (watch.wakeWrite < 0) return;
  char byte = 1;
  ssize_t ignored = ::write(watch.wakeWrite, &byte, 1);
  (void)ignored;
}

}  // namespace talmir::platform
