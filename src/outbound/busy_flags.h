// Busy flags: the mailer's on the nodes it is in session with, and ours on a
// node while we change its files.
#pragma once

#include <cstdint>
#include <string>

#include "ftn/address.h"
#include "outbound/node_entry.h"

namespace talmir::outbound {

struct DirectoryCache;
struct OutboundLocation;

// True when the address's ".bsy" or ".csy" (any case) exists, whether it can
// be read or not. For a point this is the point's own flag in its point
// directory.
bool isBusy(const ftn::FtnAddress& address, DirectoryCache* cache = nullptr);
bool isBusy(const NodeEntry& entry, DirectoryCache* cache = nullptr);

// Our busy flags. The mailer writes its process id into its flags; ours hold
// the process id too, then "TALMIR " and our process token, then the flag's
// path, so that the next run can tell a flag of ours whose process is gone
// from the mailer's (which it never touches). A flag is made in one step as
// a second name of its record in the work directory, so it is never seen
// half written, and the record tells the next run where the flag is.
//
// This process's flag on a node for the time of a change of its files: the
// mailer starts no session on the node meanwhile. Taking a flag this process
// holds already (a dialog that holds its node and then polls it) nests.
struct BusyHold {
  std::string flagPath;  // empty when none is held
  bool nested = false;
  bool critical = false;  // termination signals wait for the end of the hold
  BusyHold() = default;
  BusyHold(const BusyHold&) = delete;
  BusyHold& operator=(const BusyHold&) = delete;
  ~BusyHold();
};

// Takes the flag of the location's own directory and base name (a point's
// flag lies in its point directory). RC_OK, also when the directory does not
// exist (it holds no files, nothing is taken); RC_NODE_BUSY when a flag is
// there (a stale flag of ours is cleared first); RC_FILE_PROBLEM when the
// directory is no real directory or no flag can be made. With `critical`,
// SIGINT, SIGTERM and SIGHUP wait until the hold ends.
int holdBusy(const OutboundLocation& location, DirectoryCache* cache, BusyHold& hold, bool critical = true);

// Ends the holds that waited for joins to be committed (transaction.h).
void releaseWaitingHolds();

// Releases every flag this process holds, after finishing a change that a
// fatal error broke off. For the way out of the program.
void releaseAllHolds();

// While one of these lives, the record our flags are second names of stays
// when its last flag goes, so that a command over many nodes makes one
// record, not one per node. Without one, nothing of ours outlives a hold.
struct KeepFlagRecords {
  KeepFlagRecords();
  KeepFlagRecords(const KeepFlagRecords&) = delete;
  KeepFlagRecords& operator=(const KeepFlagRecords&) = delete;
  ~KeepFlagRecords();
};

// The dialogs' form. on: takes the node's flag (the point part is dropped,
// so a point's dialog marks its boss node); false when the node is busy or
// no flag can be made. off: releases a flag taken so; false when none was.
bool setBusy(const ftn::FtnAddress& address, bool on);
bool clearBusy(const ftn::FtnAddress& address);

// What one of our flags (or its record) holds besides the process id.
struct OwnFlag {
  std::string token;     // the process token of its maker
  std::string flagPath;  // where the flag lies
};
// False when the file is no regular file or not one of ours.
bool readOwnFlag(const std::string& path, OwnFlag& flag);
// The token a flag's content names when it is one of ours, else "".
std::string flagOwnerToken(const std::string& flagPath);

}  // namespace talmir::outbound
