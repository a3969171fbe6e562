// Files this process made that must not outlive it (its busy flags, which
// would otherwise stop the mailer from calling a node for good): removed on
// every way out the process can catch, the normal end and SIGINT, SIGTERM
// and SIGHUP alike. A signal that arrives while a critical part runs (a
// change of a node's files) waits until that part ends, so that a flag is
// never removed from under a half-made change.
#pragma once

#include <string>

namespace talmir::platform {

constexpr int GUARDED_PATHS_MAX = 32;
constexpr size_t GUARDED_PATH_LENGTH_MAX = 4095;

// Remembers `path` for removal at exit; answers its slot, or -1 when every
// slot is taken or the path is too long.
int guardPath(const std::string& path);
void unguardPath(int slot);
// Removes every guarded path now.
void removeGuardedPaths();

void enterCriticalPart();
// Ends the part; a termination signal that waited for it takes effect now.
void leaveCriticalPart();

// The handlers of SIGINT, SIGTERM and SIGHUP for a program without the
// terminal (the terminal backend installs its own, which do the same).
void installExitSignals();

namespace detail {
// For the terminal's handler: true when `sig` must wait for the end of a
// critical part (it is remembered and raised again then).
bool deferTermination(int sig);
// Async-signal-safe: unlinks every guarded path, unless a critical part
// runs (a crash inside a change leaves the flags for the next run, which
// finishes the change first).
void removeGuardedPathsInSignal();
}  // namespace detail

}  // namespace talmir::platform
