#include "app/instance_lock.h"

#include <cstdlib>

#include "config/settings.h"
#include "core/log.h"
#include "outbound/work_dir.h"
#include "platform/file_handle.h"

namespace talmir::app {

namespace {

struct InstanceLock {
  platform::FileHandle file;
  bool held = false;
  long otherPid = -1;  // the holder last told of; -1 none yet
};

InstanceLock lock;

// Our handle may be open for writing only: the holder's id is read anew.
long holderPid() {
  platform::FileHandle reader;
  char text[24] = {};
  size_t got = 0;
  if (!platform::openFile(reader, instanceLockPath(), platform::OpenMode::READ) ||
      !platform::readAt(reader, 0, text, sizeof text - 1, got))
    return 0;
  return std::strtol(text, nullptr, 10);
}

bool openLockFile() {
  if (lock.file.isOpen()) return true;
  std::string workDir = outbound::workDirFor(config::settings.outboundDir);
  return outbound::ensureWorkDir(workDir) &&
         platform::openFile(lock.file, workDir + INSTANCE_LOCK_NAME, platform::OpenMode::WRITE_CREATE);
}

void tellHolder() {
  long pid = holderPid();
  if (pid == lock.otherPid) return;
  lock.otherPid = pid;
  core::writeLog("+Another TALMIR runs on this outbound (pid " + std::to_string(pid) +
                 "): it runs the schedules and triggers, this one none while it runs");
}

}  // namespace

std::string instanceLockPath() {
  return outbound::workDirFor(config::settings.outboundDir) + INSTANCE_LOCK_NAME;
}

bool runsSchedulesAndTriggers() {
  if (lock.held) return true;
  // Without a lock file (no outbound yet, a read-only one) no other TALMIR
  // can be told from this one: this one runs them.
  if (!openLockFile()) return true;
  if (!platform::lockExclusiveNoWait(lock.file)) {
    tellHolder();
    return false;
  }
  lock.held = true;
  std::string pid = std::to_string(platform::currentProcessId()) + "\n";
  (void)platform::truncateFile(lock.file, 0);
  (void)platform::writeAt(lock.file, 0, pid.data(), pid.size());
  if (lock.otherPid >= 0)
    core::writeLog("+The other TALMIR (pid " + std::to_string(lock.otherPid) +
                   ") has ended: this one runs the schedules and triggers now");
  lock.otherPid = -1;
  return true;
}

void releaseInstanceLock() {
  platform::closeFile(lock.file);
  lock.held = false;
  lock.otherPid = -1;
}

}  // namespace talmir::app
