// A stand-in for the mailer's process: a shell that notes every SIGHUP it
// gets, to be named by a pid file.
#pragma once

#include <sys/types.h>

#include <string>

namespace talmir::testing {

struct HangupCounter {
  pid_t pid = -1;
  std::string noteFile;
  // Notes go to `file`; returns once the shell takes the signal.
  explicit HangupCounter(const std::string& file);
  ~HangupCounter();
  HangupCounter(const HangupCounter&) = delete;
  HangupCounter& operator=(const HangupCounter&) = delete;
  int count() const;
  // Writes the shell's id into `pidFile`, as the mailer writes its own.
  void writePidFile(const std::string& pidFile) const;
};

}  // namespace talmir::testing
