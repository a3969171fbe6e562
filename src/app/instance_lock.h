// One interactive TALMIR runs the schedules and triggers of an outbound.
// The first one started holds an advisory lock (flock) on a file in the
// outbound's work directory, its process id written in it; one started
// later on the same outbound says which process runs them and runs none
// while that process lives, then takes over. The kernel lets the lock go
// with the process, however it ends.
#pragma once

#include <string>

namespace talmir::app {

constexpr const char* INSTANCE_LOCK_NAME = "interactive.run";

// The lock file of the configured outbound.
std::string instanceLockPath();

// True while this process holds the lock; takes it when it is free (first
// call, or the holder has ended). Who holds it is logged once per holder,
// and so is the take-over.
bool runsSchedulesAndTriggers();

// Lets the lock go (the end of the interactive program, a test).
void releaseInstanceLock();

}  // namespace talmir::app
