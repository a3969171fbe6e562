// Which sessions a list or report takes: by direction, mailer line, node
// pattern and a range of days. The full-screen list and the shell's
// HISTORY and STATS use the same test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talmir::history {

struct SessionFilter {
  char direction = 'a';  // 'i' incoming only, 'o' outgoing only, anything else all
  std::optional<uint16_t> line;
  std::vector<std::string> nodePatterns;  // any of them (ftn patterns); none: every node
  int sinceDay = 0;                       // yyyymmdd, first day taken; 0: no bound
  int untilDay = 0;                       // yyyymmdd, last day taken; 0: no bound

  bool limitsDays() const { return sinceDay != 0 || untilDay != 0; }
};

// The test on a record's bytes (SESSION_RECORD_BYTES of them).
bool sessionPasses(const SessionFilter& filter, const char* rawRecord);

}  // namespace talmir::history
