// Busy flags, dial counters and the rescan flag the program and the mailer
// signal each other with.
#pragma once

#include <cstdint>
#include <string>

#include "outbound/address.h"
#include "outbound/node_entry.h"

namespace talmir::outbound {

struct DirectoryCache;

// True when the address's ".bsy" or ".csy" (any case) exists and can be
// opened. For a point this is the point's own flag in its point directory.
bool isBusy(const FtnAddress& address, DirectoryCache* cache = nullptr);
bool isBusy(const NodeEntry& entry, DirectoryCache* cache = nullptr);

// on: creates the node's lower-case ".bsy" exclusively, holding this
// process's id; false when one exists already (someone else works on the
// node). off: removes the flag, but only one this process created.
// The point part is dropped: a point's dialog marks its boss node.
bool setBusy(const FtnAddress& address, bool on);
bool clearBusy(const FtnAddress& address);

// which: 'n' no-connect ($$0), 'f' failed-connect ($$2), 'a' all ($$0-$$9).
// 1 when the node list is empty; 0 for 'a'; for 'n' and 'f' 0 when a file
// was deleted, nonzero when there was none; 4 for another letter.
int resetDialCounters(const NodeEntry& entry, char which);
// The first two bytes of a $$0 file, little-endian; 0 when unreadable.
uint16_t readDialCounter(const std::string& path);

struct RescanFlagStatus {
  bool exists = false;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
};

// The flag's current status (exists false when it is missing or not configured).
RescanFlagStatus readRescanFlagStatus();

// Gives the rescan flag a new modification time (creating it in BinkleyTerm
// mode); retries are bounded and end with a logged warning. True when touched.
bool touchRescanFlag();

// 1 when the flag's modification time differs from the remembered one (or
// none is remembered and the flag exists), else 0. `status` receives what was
// seen, for rememberRescanFlagTime.
int rescanFlagChanged(RescanFlagStatus& status);
void rememberRescanFlagTime(const RescanFlagStatus& status);

}  // namespace talmir::outbound
