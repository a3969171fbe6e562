// Reads back the order of file system calls a run made (TALMIR_CRASH_TRACE,
// platform/crash_points.h) and names every step a power cut could turn into
// lost mail: a rename or link that makes a file written by this process
// visible before that file was synced; a file of ours not yet synced while
// others' files are put aside into a work directory (the intent record of a
// join, before its sources move); an unlink, or the end of the run, before the directory a commit
// went into was synced. Busy flags are not mail: they are left out.
#pragma once

#include <string>
#include <vector>

namespace talmir::crash_test {

struct SyncOrder {
  int commits = 0;                    // renames and links of files written by this process
  std::vector<std::string> problems;  // one line each
  // Files written in place (no rename) and not synced after their last
  // write: what a writer that appends must not leave at its end.
  std::vector<std::string> unsyncedAtEnd;
  std::vector<std::string> writtenInPlace;
};

SyncOrder checkSyncOrder(const std::string& trace);

}  // namespace talmir::crash_test
