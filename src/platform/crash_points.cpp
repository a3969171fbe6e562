#include "platform/crash_points.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace talmir::platform {

namespace {

struct CrashPlan {
  long at = 0;  // 0: never
  bool torn = false;
  int traceFd = -1;
};

const CrashPlan& plan() {
  static const CrashPlan chosen = [] {
    CrashPlan p;
    if (const char* at = std::getenv("TALMIR_CRASH_AT")) p.at = std::atol(at);
    if (const char* torn = std::getenv("TALMIR_CRASH_TORN")) p.torn = torn[0] == '1';
    if (const char* trace = std::getenv("TALMIR_CRASH_TRACE"); trace && *trace)
      p.traceFd = ::open(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    return p;
  }();
  return chosen;
}

std::atomic<long> passed{0};
std::atomic<bool> tornPending{false};

[[noreturn]] void die() {
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);
}

// True when this point is the chosen one.
bool isChosen() {
  const CrashPlan& p = plan();
  return p.at > 0 && passed.fetch_add(1) + 1 == p.at;
}

const char* traceWord(FileChange change) {
  switch (change) {
    case FileChange::WRITE:
      return "write";
    case FileChange::SYNC:
      return "sync";
    case FileChange::SYNC_DIRECTORY:
      return "syncdir";
    case FileChange::SYNC_FILE_SYSTEM:
      return "syncfs";
    case FileChange::RENAME:
      return "rename";
    case FileChange::LINK:
      return "link";
    case FileChange::UNLINK:
      return "unlink";
    default:
      return "change";
  }
}

std::string fileId(const struct stat& st) {
  return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(st.st_ino));
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void traceLine(const std::string& line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::string text = line + "\n";
  (void)!::write(plan().traceFd, text.data(), text.size());
}

}  // namespace

void crashPoint(FileChange) {
  if (isChosen()) die();
}

size_t crashPointForWrite(size_t size) {
  if (!isChosen()) return size;
  if (!plan().torn || size < 2) die();
  tornPending = true;
  return size / 2;
}

void crashAfterTornWrite() {
  if (tornPending) die();
}

bool tracing() { return plan().traceFd >= 0; }

void traceOpenFile(FileChange change, int fd) {
  struct stat st;
  if (!tracing() || ::fstat(fd, &st) != 0) return;
  char path[4096];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
  traceLine(std::string(traceWord(change)) + "\t" + fileId(st) + "\t" + std::string(path, n > 0 ? n : 0));
}

void traceNamed(FileChange change, const std::string& from, const std::string& to) {
  struct stat st, dir;
  if (!tracing() || ::lstat(from.c_str(), &st) != 0) return;
  std::string line = std::string(traceWord(change)) + "\t" + fileId(st) + "\t" + from;
  if (!to.empty() && ::stat(directoryOf(to).c_str(), &dir) == 0) line += "\t" + fileId(dir) + "\t" + to;
  traceLine(line);
}

}  // namespace talmir::platform
