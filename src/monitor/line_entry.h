// One mailer line: what the configuration names, and the live state of its
// current session. The live state is written by whoever feeds the line's
// activity (its pipe reader, or binkd's log) and read by the main thread for
// the activity window, so it is only touched under the line's lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "config/settings.h"
#include "history/session_record.h"

namespace talmir::monitor {

enum SessionState : int32_t {
  SESSION_IDLE = 0,
  SESSION_OUTGOING = 1,
  SESSION_INCOMING = 2,
};

enum TransferKind : uint16_t {
  TRANSFER_NONE = 0,
  TRANSFER_MAIL = 1,
  TRANSFER_FILE = 2,
};

constexpr size_t DIALLED_NUMBER_MAX = 40;
constexpr size_t TRANSFER_NAME_MAX = 12;

// The parsed state of a line's session in progress.
struct LiveState {
  std::string dialledNumber;       // up to 40: number of the last outgoing call
  history::SessionRecord session;  // becomes a history record when it ends
  int32_t sessionState = SESSION_IDLE;
  uint32_t sendSize = 0;     // of the file being sent
  uint32_t receiveSize = 0;  // of the file being received
  uint16_t sendKind = TRANSFER_NONE;
  uint16_t receiveKind = TRANSFER_NONE;
  std::string sendName;      // up to 12
  std::string receiveName;   // up to 12
  int64_t sessionStart = 0;  // calendar seconds; 0 before the connection
};

// A mutex that a copied entry gets fresh: the table is built and copied only
// before any thread uses it.
struct EntryLock {
  mutable std::mutex mutex;
  EntryLock() = default;
  EntryLock(const EntryLock&) {}
  EntryLock& operator=(const EntryLock&) { return *this; }
};

struct LineEntry : config::PipeDef {
  LiveState live{};      // under liveLock
  EntryLock liveLock{};  // held only for short copies and updates
  EntryLock feedLock{};  // one line or event of this line at a time, from any source
};

// One entry per configured PipeName line, in configuration order.
extern std::vector<LineEntry> lines;

// Builds the table from the configured lines; every line starts idle.
void initLines(const std::vector<config::PipeDef>& pipes);

// A consistent copy of the line's live state.
LiveState liveSnapshot(const LineEntry& line);

}  // namespace talmir::monitor
