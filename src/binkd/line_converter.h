// binkd's log turned into session events: each session of binkd (one forked
// process, known by its pid) takes the first free mailer line while it runs,
// and its lines become events:
//   call to ADDR               -> a session begins, outgoing, calling ADDR
//   outgoing session with ...  -> connected (TCP has no speed); begins one when none is open
//   incoming session with ...  -> a session begins, incoming, connected
//   addr: ADDR                 -> the address
//   pwd protected session      -> secured
//   sending PATH as NAME (N)   -> a file begins going out
//   receiving NAME (N byte(s)) -> a file begins coming in
//   sent: PATH (N, ...)        -> it went out  (announced again first when
//   rcvd: NAME (N, ...)        -> it came in    another one came between)
//   done (..., OK, ...)        -> ended complete, its length from the first line
//   done (..., failed, ...)    -> ended failed
//   connection to ... failed   -> no connect
// A session whose process ends without "done" (binkd's "rc(PID)=N") is
// aborted. Lines of no open session, and unknown lines, give nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "binkd/log_line.h"
#include "monitor/session_event.h"

namespace talmir::binkd {

constexpr size_t NO_SLOT = static_cast<size_t>(-1);
constexpr size_t OPEN_SESSIONS_MAX = 256;           // more at once: the oldest is given up
constexpr size_t PENDING_SENDS_MAX = 64;            // files announced and not yet sent
constexpr std::string_view STATUS_SOURCE = " bkd";  // the pipe view's tag of binkd's lines

struct BinkdEvent {
  uint32_t pid = 0;
  size_t slot = NO_SLOT;  // the mailer line, NO_SLOT when every line was taken
  monitor::LineEvent event;
  bool closes = false;  // the session is over after this event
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
  std::string beginStamp;  // of the line that began it
  std::string lastStamp;  // of its last line
  std::vector<PendingSend> sends;
  std::optional<monitor::FileTransfer> sendShown;  // the file the line was last told of
  std::optional<monitor::FileTransfer> receiveShown;
};

struct LineConverter {
  std::vector<bool> slotBusy;  // one per mailer line
  std::vector<OpenSession> sessions;
};

void resetConverter(LineConverter& converter, size_t slotCount);

// Converts one line of binkd's log; `at` is remembered for a session it
// begins. Events are appended to `out`.
void convertLine(LineConverter& converter, std::string_view line, uint64_t at, std::vector<BinkdEvent>& out);

// Gives a session up (its process is gone, or its end will not come): an
// aborted end for it, and its mailer line is free again.
void abandonSession(LineConverter& converter, uint32_t pid, std::vector<BinkdEvent>& out);

// The address and the outcome of a "done (" line, from the text after it:
// "to 2:5020/1.5@fidonet, OK, S/R: ..." gives 2:5020/1.5 and true.
struct DoneLine {
  std::string address;  // as written, without its domain; may be no address at all ("?")
  bool ok = false;
};
std::optional<DoneLine> parseDone(std::string_view rest);

}  // namespace talmir::binkd
