// The outbound engine's process-wide state: the remembered rescan flag time,
// the warned state, its wait limits and the status-line hooks of the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "outbound/dir_cache.h"
#include "outbound/scanner.h"

namespace talmir::outbound {

struct OutboundState {
  uint64_t scans = 0;           // how often a scan rebuilt the node list
  uint64_t liveUpdates = 0;     // how often followed changes updated it in place
  DirectoryCache scanListings;  // what the last scan of a batch run read, for its command
  bool flagTimeKnown = false;
  int64_t flagSeconds = 0;
  int64_t flagNanoseconds = 0;
  bool flagWarned = false;  // the flag's absence was reported; cleared when it is seen again
  // What kept the last signal from reaching the mailer, as logged; empty
  // once a signal got through, so that each new problem is logged once.
  std::string mailerSignalProblem;
  // A scan that only looks (the shell's listing): what a process that is
  // gone left half done stays as it is, and empty point directories stay.
  bool lookOnly = false;
  // The directories the last scan walked, and, while the interactive program
  // follows the outbound's changes (followChanges), their listings kept in
  // step with those changes.
  std::vector<ScannedDirectory> scannedDirs;
  // A zone's directories doubled in case (out.003 and OUT.003), as the last
  // scan found them: an entry's `zoneDir` n names the (n-1)th path.
  std::vector<std::string> zoneDirSpellings;
  bool followChanges = false;
  DirectoryCache liveListings;
  // Zone directories the layout no longer reads whose mail was pointed out.
  std::set<std::string> formerZoneDirsWarned;

  // How long a missing flag is waited for in the mailer's own mode, and how
  // often a failing open or an unchanged time is retried when touching.
  int missingFlagWaits = 60;
  unsigned missingFlagWaitMs = 1000;
  int touchRetries = 50;
  unsigned touchRetryMs = 100;

  // Set by the screen once it exists: show a text on the status line, and
  // put the main status line back. Unset in batch mode.
  std::function<void(const std::string&)> showStatus;
  std::function<void()> restoreStatus;
  // Set by the main loop: called just before a scan empties the node list
  // and just after it is rebuilt, so that marks and the current node can
  // follow their addresses. Unset in batch mode.
  std::function<void()> beforeRescan;
  std::function<void()> afterRescan;
};

extern OutboundState outboundState;

}  // namespace talmir::outbound
