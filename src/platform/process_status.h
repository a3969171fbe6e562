// Processes of other programs, named by their id in the files they leave
// (a mailer's log, its flags, its pid file): whether such a process runs,
// when it started (so that an id the system has since given to another
// program can be told apart), and the hang-up signal that makes a mailer
// look at its outbound again.
#pragma once

#include <cstdint>
#include <string>

namespace talmir::platform {

// True while a process with that id exists, whoever owns it; false for
// ids that name no process (0 and below included) and for one that has
// ended and waits to be reaped.
bool processRunning(long pid);

struct ProcessLook {
  bool runs = false;      // a process of this id exists (of any user)
  int64_t startedAt = 0;  // seconds since the epoch; 0 when it cannot be told
};

// Ids below 2 name no single process and answer runs false.
ProcessLook lookAtProcess(long pid);

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks
// after boot, as text. "" when the process does not exist.
std::string processStartTicks(long pid);

// The first line of a small file of the system (/proc and the like); "" when
// it cannot be read.
std::string firstLineOf(const std::string& path);

enum class SignalResult { SENT, NO_PROCESS, NOT_PERMITTED };
// SIGHUP to one process (never to a group: ids below 2 answer NO_PROCESS).
SignalResult sendHangup(long pid);

}  // namespace talmir::platform
