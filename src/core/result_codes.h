// The program-wide result codes and their fixed messages.
#pragma once

#include <span>

namespace talmir::core {

enum ResultCode : int {
  RC_OK = 0,
  RC_INVALID_COMMAND = 1,
  RC_TOO_FEW_PARAMETERS = 2,
  RC_BAD_ADDRESS = 3,
  RC_BAD_PARAMETER = 4,
  RC_NOTHING_FOUND = 5,
  RC_MEMORY = 6,
  RC_FILE_PROBLEM = 7,
  RC_NODE_BUSY = 8,
  RC_BUSY_SKIPPED = 9,  // batch: done, but busy nodes were left for a later run
  RC_CONFIG_MISSING_PARAMETER = 10,
  RC_ZONE_MUST_MATCH = 11,
  RC_IDENTICAL_ADDRESSES = 12,
  RC_NOT_POSSIBLE = 13,
  RC_NO_SCHEDULES = 14,
  RC_SCHEDULE_BLOCKED = 15,
  RC_FILE_NOT_EXIST = 16,
  RC_UNKNOWN_ARCHIVER = 17,
};

struct ResultCodeEntry {
  int code;
  const char* message;
};

// Every code with its message, in code order: the one list the messages, the
// exit codes of batch mode and the usage text are taken from.
std::span<const ResultCodeEntry> resultCodeTable();

// The message of a code; codes outside the table answer "".
const char* resultMessage(int code);

}  // namespace talmir::core
