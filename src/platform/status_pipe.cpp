#include "platform/status_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace talmir::platform {

namespace {

constexpr size_t READ_CHUNK = 4096;

bool isRetryLater(int error) {
  return error == ENOENT || error == ENOTDIR || error == ECONNREFUSED || error == EAGAIN;
}

PipeOpenResult openFifo(StatusPipe& pipe, const std::string& path) {
  // Without O_NONBLOCK the open would wait for a writer.
  do {
    pipe.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (pipe.fd < 0 && errno == EINTR);
  if (pipe.fd < 0) return isRetryLater(errno) ? PipeOpenResult::NOT_THERE : PipeOpenResult::FAILED;
  struct stat info;
  if (::fstat(pipe.fd, &info) == 0) {
    pipe.device = info.st_dev;
    pipe.inode = info.st_ino;
  }
  pipe.fifo = true;
  pipe.path = path;
  return PipeOpenResult::OPENED;
}

// False when the FIFO's path is gone or names another FIFO now.
bool fifoStillThere(const StatusPipe& pipe) {
  struct stat info;
  return ::stat(pipe.path.c_str(), &info) == 0 && info.st_dev == pipe.device && info.st_ino == pipe.inode;
}

// Answers the errno of a failed connect, 0 on success.
int connectSocket(StatusPipe& pipe, const std::string& path, int type) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return ENAMETOOLONG;
  path.copy(address.sun_path, path.size());
  // Non-blocking: a listener whose queue is full answers EAGAIN at once.
  int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return errno;
  int rc;
  do {
    rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int error = errno;
    ::close(fd);
    return error;
  }
  pipe.fd = fd;
  pipe.packets = type == SOCK_SEQPACKET;
  return 0;
}

PipeOpenResult openSocket(StatusPipe& pipe, const std::string& path) {
  int error = connectSocket(pipe, path, SOCK_STREAM);
  if (error == EPROTOTYPE) error = connectSocket(pipe, path, SOCK_SEQPACKET);
  if (error == 0) return PipeOpenResult::OPENED;
  return isRetryLater(error) ? PipeOpenResult::NOT_THERE : PipeOpenResult::FAILED;
}

// One line of text: cut to capacity, without CR or LF at its end, then one LF.
void setLine(std::string& line, std::string_view text, size_t capacity) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  line.assign(text.substr(0, capacity));
  line += '\n';
}

bool takeLine(StatusPipe& pipe, std::string& line, size_t capacity) {
  if (pipe.skipping) {
    size_t end = pipe.pending.find('\n');
    if (end == std::string::npos) {
      pipe.pending.clear();
      return false;
    }
    pipe.pending.erase(0, end + 1);
    pipe.skipping = false;
  }
  size_t end = pipe.pending.find('\n');
  if (end != std::string::npos) {
    setLine(line, std::string_view(pipe.pending).substr(0, end), capacity);
    pipe.pending.erase(0, end + 1);
    return true;
  }
  // Longer than a line may be even before its end has come: cut it now.
  if (pipe.pending.size() <= capacity + 1) return false;
  setLine(line, std::string_view(pipe.pending).substr(0, capacity), capacity);
  pipe.pending.clear();
  pipe.skipping = true;
  return true;
}

// After the other side closed: a last line without a line feed still counts.
PipeReadResult takeLastLine(StatusPipe& pipe, std::string& line, size_t capacity) {
  if (pipe.skipping || pipe.pending.empty()) return PipeReadResult::CLOSED;
  setLine(line, pipe.pending, capacity);
  pipe.pending.clear();
  return PipeReadResult::LINE;
}

}  // namespace

StatusPipe::~StatusPipe() { closeStatusPipe(*this); }

PipeOpenResult openStatusPipe(StatusPipe& pipe, const std::string& path) {
  closeStatusPipe(pipe);
  struct stat info;
  if (::stat(path.c_str(), &info) != 0)
    return isRetryLater(errno) ? PipeOpenResult::NOT_THERE : PipeOpenResult::FAILED;
  if (S_ISFIFO(info.st_mode)) return openFifo(pipe, path);
  if (S_ISSOCK(info.st_mode)) return openSocket(pipe, path);
  return PipeOpenResult::FAILED;
}

PipeReadResult readStatusLine(StatusPipe& pipe, std::string& line, size_t capacity, int timeoutMs) {
  if (pipe.fd < 0) return PipeReadResult::CLOSED;
  if (takeLine(pipe, line, capacity)) return PipeReadResult::LINE;
  if (pipe.ended) return takeLastLine(pipe, line, capacity);
  pollfd watch{pipe.fd, POLLIN, 0};
  int ready = ::poll(&watch, 1, timeoutMs);
  if (ready == 0) return !pipe.fifo || fifoStillThere(pipe) ? PipeReadResult::NO_LINE : PipeReadResult::CLOSED;
  if (ready < 0) return errno == EINTR ? PipeReadResult::NO_LINE : PipeReadResult::CLOSED;
  char buffer[READ_CHUNK];
  ssize_t got = ::read(pipe.fd, buffer, sizeof buffer);
  if (got < 0) return errno == EAGAIN || errno == EINTR ? PipeReadResult::NO_LINE : PipeReadResult::CLOSED;
  if (got == 0) {
    pipe.ended = true;
    return takeLastLine(pipe, line, capacity);
  }
  if (pipe.packets) {
    setLine(line, std::string_view(buffer, static_cast<size_t>(got)), capacity);
    return PipeReadResult::LINE;
  }
  pipe.pending.append(buffer, static_cast<size_t>(got));
  return takeLine(pipe, line, capacity) ? PipeReadResult::LINE : PipeReadResult::NO_LINE;
}

void closeStatusPipe(StatusPipe& pipe) {
  if (pipe.fd >= 0) ::close(pipe.fd);
  pipe.fd = -1;
  pipe.packets = false;
  pipe.pending.clear();
  pipe.skipping = false;
  pipe.ended = false;
  pipe.fifo = false;
  pipe.path.clear();
}

}  // namespace talmir::platform
