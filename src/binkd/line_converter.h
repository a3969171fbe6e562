// binkd's log turned into the status lines the session parser reads: each
// session of binkd (one forked process, known by its pid) takes the first
// free mailer line while it runs, and its phrases become the mailer's:
//   call to ADDR               -> Mailing (ADDR)
//   outgoing session with ...  -> Connected at 0        (TCP has no speed)
//   incoming session with ...  -> Incoming call at 0
//   addr: ADDR                 -> Address: ADDR
//   pwd protected session      -> Password protected
//   sending PATH as NAME (N)   -> ZSEND/32 FILE > NAME (N), 0 min.
//   receiving NAME (N byte(s)) -> ZRECV/32 NAME (N), 0 min.
//   sent: PATH (N, ...)        -> Sent-Z      (the file announced again first
//   rcvd: NAME (N, ...)        -> Rcvd-Z       when another one came between)
//   done (..., OK, ...)        -> Connection for MM:SS  (from the first line)
//   done (..., failed, ...)    -> Mail failed MM:SS
//   connection to ... failed   -> No connect
// A session whose process ends without "done" (binkd's "rc(PID)=N") is
// aborted. Lines of no open session, and unknown lines, give nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "binkd/log_line.h"

namespace talmir::binkd {

constexpr size_t NO_SLOT = static_cast<size_t>(-1);
constexpr size_t OPEN_SESSIONS_MAX = 256;  // more at once: the oldest is given up
constexpr size_t PENDING_SENDS_MAX = 64;   // files announced and not yet sent
constexpr size_t SHOWN_NAME_MAX = 40;      // file names in status lines keep their last 40 characters
constexpr std::string_view STATUS_SOURCE = " bkd";  // after the time stamp, blanks up to the status text

struct StatusEvent {
  uint32_t pid = 0;
  size_t slot = NO_SLOT;  // the mailer line, NO_SLOT when every line was taken
  std::string line;       // a whole status line with its line feed
  bool closes = false;    // the session is over after this line
};

struct PendingSend {
  std::string path;  // as binkd names the file
  std::string name;  // as the remote gets it
};

struct OpenSession {
  uint32_t pid = 0;
  size_t slot = NO_SLOT;
  LogTime begin;
  uint64_t beginAt = 0;   // where the line that began it starts, as the caller counts
  std::string lastStamp;  // of its last line
  std::vector<PendingSend> sends;
  std::string sendShown;     // "NAME (N)" of the file the parser was last told of
  std::string receiveShown;  // likewise
};

struct LineConverter {
  std::vector<bool> slotBusy;  // one per mailer line
  std::vector<OpenSession> sessions;
};

void resetConverter(LineConverter& converter, size_t slotCount);

// Converts one line of binkd's log; `at` is remembered for a session it
// begins. Events are appended to `out`.
void convertLine(LineConverter& converter, std::string_view line, uint64_t at, std::vector<StatusEvent>& out);

// Gives a session up (its process is gone, or its end will not come): an
// "Aborted" line for it, and its mailer line is free again.
void abandonSession(LineConverter& converter, uint32_t pid, std::vector<StatusEvent>& out);

// The address and the outcome of a "done (" line, from the text after it:
// "to 2:5020/1.5@fidonet, OK, S/R: ..." gives 2:5020/1.5 and true.
struct DoneLine {
  std::string address;  // as written, without its domain; may be no address at all ("?")
  bool ok = false;
};
std::optional<DoneLine> parseDone(std::string_view rest);

// A status line: the mark, the time stamp at offset 2, STATUS_SOURCE up to
// offset 23, then `text` with its control characters made visible.
std::string statusLine(char mark, std::string_view stamp, std::string_view text);

}  // namespace talmir::binkd
