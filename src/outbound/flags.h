// Busy flags, dial counters and the rescan flag the program and the mailer
// signal each other with.
#pragma once

#include <cstdint>
#include <string>

#include "ftn/address.h"
#include "outbound/node_entry.h"

namespace talmir::outbound {

struct DirectoryCache;
struct OutboundLocation;

// True when the address's ".bsy" or ".csy" (any case) exists and can be
// opened. For a point this is the point's own flag in its point directory.
bool isBusy(const ftn::FtnAddress& address, DirectoryCache* cache = nullptr);
bool isBusy(const NodeEntry& entry, DirectoryCache* cache = nullptr);

// on: creates the node's lower-case ".bsy" exclusively, holding this
// process's id; false when one exists already (someone else works on the
// node). off: removes the flag, but only one this process created.
// The point part is dropped: a point's dialog marks its boss node.
bool setBusy(const ftn::FtnAddress& address, bool on);
bool clearBusy(const ftn::FtnAddress& address);

// This process's own busy flag on a node for the time of one change of its
// files, as every program that changes a node's files must hold one: the
// mailer then starts no session on the node meanwhile. Removed at the end.
struct BusyHold {
  std::string path;  // our flag; empty when none is held
  BusyHold() = default;
  BusyHold(const BusyHold&) = delete;
  BusyHold& operator=(const BusyHold&) = delete;
  ~BusyHold();
};

// Takes the flag of the location's own directory and base name (a point's
// flag lies in its point directory). False when the node is busy: a flag is
// there, or another program created one first. A directory that does not
// exist holds no files, so nothing is taken there.
bool holdBusy(const OutboundLocation& location, DirectoryCache* cache, BusyHold& hold);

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
