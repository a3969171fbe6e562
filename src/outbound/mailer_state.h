// What the mailer (binkd) keeps beside a node's mail: its busy flags (.bsy
// while in session, .csy while a call is set up, each holding its process
// id), its call counters with the last call's reason (.try) and the time
// until which it holds the node's calls (.hld); and the process of its pid
// file. None of these is mail: listNodeFiles never lists them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ftn/address.h"

namespace talmir::outbound {

struct DirectoryCache;
struct OutboundLocation;

// The first bytes of a regular file (never read through a symlink) and when
// it was last written; nothing when it cannot be read.
struct FileHead {
  std::string bytes;
  int64_t modifiedSeconds = 0;
};
std::optional<FileHead> readFileHead(const std::string& path, size_t maxBytes);

// The decimal process id a file starts with (blanks before it skipped); 0
// when there is none.
long processIdIn(const std::string& text);

// Whether the process that wrote a file still runs: a process of that id
// runs and did not start after the file was last written (else the id has
// been given to another program since).
bool writerRuns(long pid, int64_t fileModifiedSeconds);

// binkd's .try: two 16-bit little-endian counters (calls that got through,
// calls that failed since), a length byte and the last call's reason.
struct CallTries {
  uint16_t ok = 0;
  uint16_t bad = 0;
  std::string reason;
};
std::optional<CallTries> parseCallTries(const std::string& bytes);
std::optional<CallTries> readCallTries(const std::string& path);

// ifcico's .sts: one text line "time retries code" (the last call's Unix
// time, the calls that failed in a row since the last good one, the last
// call's return code).
struct CallStatus {
  int64_t lastCall = 0;
  uint16_t retries = 0;
  int code = 0;
};
std::optional<CallStatus> parseCallStatus(const std::string& text);
std::optional<CallStatus> readCallStatus(const std::string& path);

// The failed calls in a row that the configured mailer counts in the file
// (.try for binkd, .sts for ifcico); 0 when it cannot be read.
uint16_t failedCalls(const std::string& path);
// The name of the file in which the configured mailer counts the calls of a
// base name.
std::string callCounterName(const std::string& baseName);

// binkd's .hld: the hold-until time as Unix seconds in text; 0 when none
// can be read.
int64_t readHoldUntil(const std::string& path);

// One busy flag of a node as the detail view shows it.
struct BusyFlagLook {
  std::string path;
  long pid = 0;        // 0: no id in it
  bool ours = false;   // made by a TALMIR process
  bool mine = false;   // made by this process
  bool stale = false;  // its process no longer runs
  // The file judged (inode and write time), so that a new flag made under
  // that name meanwhile is not taken for it.
  uint64_t inode = 0;
  int64_t modifiedNanoseconds = 0;
};

// The mailer's state of one node (location: its directory and base name).
struct MailerState {
  int64_t holdUntil = 0;  // 0: no hold
  std::optional<CallTries> tries;
  std::vector<BusyFlagLook> flags;
};
// With a cache, the listing it holds is used (no directory is read again).
MailerState mailerStateOf(const OutboundLocation& location, DirectoryCache* cache = nullptr);

// Removes a busy flag that is stale, after judging it once more; logged with
// the node. False when it was not removed (its process runs again, it is
// gone, or it cannot be removed).
bool removeStaleFlag(const ftn::FtnAddress& node, const BusyFlagLook& flag);

// Removes the node's .hld (the caller holds the node), so that the mailer
// calls at once; logged. True when there was one and it is gone.
bool liftHold(const ftn::FtnAddress& node, const OutboundLocation& location, DirectoryCache* cache);

}  // namespace talmir::outbound
