// The client end of a mailer's status feed: a FIFO, or a Unix-domain socket
// on which the mailer listens. The feed is only read, never written. On a
// FIFO or a stream socket one status line is one line ended by a line feed;
// on a sequenced-packet socket one packet is one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace talmir::platform {

struct StatusPipe {
  int fd = -1;
  bool packets = false;   // SOCK_SEQPACKET: every read is one whole line
  std::string pending;    // bytes read after the last line taken
  bool skipping = false;  // dropping the rest of a line that was cut
  bool ended = false;     // the other side has closed its end
  bool fifo = false;
  std::string path;       // a FIFO's path and what it was when opened:
  uint64_t device = 0;    // a mailer that makes its FIFO anew leaves the
  uint64_t inode = 0;     // old one without any writer for ever
  StatusPipe() = default;
  StatusPipe(const StatusPipe&) = delete;
  StatusPipe& operator=(const StatusPipe&) = delete;
  ~StatusPipe();
};

enum class PipeOpenResult {
  OPENED,
  NOT_THERE,  // no such path, nobody listening, or the listener is busy: try again later
  FAILED,     // the path is something else or may not be opened: trying again will not help
};

// Opens a FIFO for reading or connects to a listening socket; never waits.
PipeOpenResult openStatusPipe(StatusPipe& pipe, const std::string& path);

enum class PipeReadResult {
  LINE,     // `line` holds one status line ended by a line feed
  NO_LINE,  // nothing complete within the time-out
  CLOSED,   // the other side went away, its FIFO was replaced, or the read failed: open again
};

// The next status line, waiting at most timeoutMs for it. A line longer than
// `capacity` bytes (its line feed not counted) is cut there and the rest up to
// its line feed dropped; a CR before the line feed is dropped too; a last line
// without a line feed is given one.
PipeReadResult readStatusLine(StatusPipe& pipe, std::string& line, size_t capacity, int timeoutMs);

void closeStatusPipe(StatusPipe& pipe);

}  // namespace talmir::platform
