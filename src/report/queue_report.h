// The queue as the shell lists it (talmir LIST): one row per node with mail,
// made from the node list that the full screen shows, plus what only a
// listing asks for (the oldest file, frozen files, requested files, the
// mailer's state with its process ids and last reason).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ftn/address.h"
#include "outbound/dir_cache.h"
#include "outbound/node_entry.h"
#include "report/output_format.h"

namespace talmir::report {

struct QueueRow {
  std::string domain;
  ftn::FtnAddress address;
  std::string status;    // the list's status column
  std::string flavours;  // the flavours present, in the order N C H D I
  uint32_t files = 0;    // as the list's Files column
  uint32_t bytes = 0;    // as its Size column, in bytes
  uint16_t tries = 0;    // as its Tried column
  int64_t oldest = 0;    // write time of the node's oldest mail file; 0: none could be read
  bool busy = false;     // a busy flag of another process
  long busyPid = 0;      // the first flag's process id; 0: none in it
  bool busyStale = false;
  int64_t holdUntil = 0;  // the mailer holds its calls until then; 0: no hold now
  std::optional<uint16_t> callsOk;
  std::optional<std::string> lastReason;
  uint32_t frozen = 0;    // files waiting frozen
  uint32_t requests = 0;  // files requested (lines of the request lists)
};

// The rows of the nodes that match any pattern (every node without one), in
// address order. `cache` holds the listings the scan read.
std::vector<QueueRow> queueRows(std::span<const outbound::NodeEntry> nodes,
                                const std::vector<std::string>& patterns, outbound::DirectoryCache& cache,
                                int64_t now);

// "3d04h", "5h12m", "12m", "45s": how long ago `then` was.
std::string ageText(int64_t then, int64_t now);

void writeQueueText(Output& out, const std::vector<QueueRow>& rows, int64_t now);
void writeQueueJson(Output& out, const std::vector<QueueRow>& rows, int64_t now);

}  // namespace talmir::report
