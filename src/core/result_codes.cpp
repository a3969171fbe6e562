#include "core/result_codes.h"

namespace talmir::core {

const char* resultMessage(int code) {
  switch (code) {
    case RC_OK: return "No error occured";
    case RC_INVALID_COMMAND: return "Invalid command. Aborting";
    case RC_TOO_FEW_PARAMETERS: return "Too few parameters for this operation";
    case RC_BAD_ADDRESS: return "Nodeadress incorrect or incomplete";
    case RC_BAD_PARAMETER: return "Bad Parameter";
    case RC_NOTHING_FOUND: return "Nothing found in the outbound";
    case RC_MEMORY: return "Memory allocation problem";
    case RC_FILE_PROBLEM: return "File does not exist, or other filesystem problem";
    case RC_NODE_BUSY: return "Node is busy.";
    case RC_CONFIG_MISSING_PARAMETER: return "Error in configuration file, missing parameter";
    case RC_ZONE_MUST_MATCH: return "Error, zone must be the same";
    case RC_IDENTICAL_ADDRESSES: return "Identical adresses not allowed here";
    case RC_NOT_POSSIBLE: return "Operation not possible with this entry";
    case RC_NO_SCHEDULES: return "No schedules have been defined";
    case RC_SCHEDULE_BLOCKED: return "Schedule currently blocked or inactive";
    case RC_FILE_NOT_EXIST: return "This file does not exist";
    case RC_UNKNOWN_ARCHIVER: return "Unknown or unsupported archiver";
    default: return "";
  }
}

}  // namespace talmir::core
