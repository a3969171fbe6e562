#include "core/result_codes.h"

namespace talmir::core {

namespace {

constexpr ResultCodeEntry RESULT_CODES[] = {
    {RC_OK, "No error occurred"},
    {RC_INVALID_COMMAND, "Invalid command. Aborting"},
    {RC_TOO_FEW_PARAMETERS, "Too few parameters for this operation"},
    {RC_BAD_ADDRESS, "Nodeadress incorrect or incomplete"},
    {RC_BAD_PARAMETER, "Bad Parameter"},
    {RC_NOTHING_FOUND, "Nothing found in the outbound"},
    {RC_MEMORY, "Memory allocation problem"},
    {RC_FILE_PROBLEM, "File does not exist, or other filesystem problem"},
    {RC_NODE_BUSY, "Node is busy."},
    {RC_BUSY_SKIPPED, "Done, but busy nodes were skipped"},
    {RC_CONFIG_MISSING_PARAMETER, "Error in configuration file, missing parameter"},
    {RC_ZONE_MUST_MATCH, "Error, zone must be the same"},
    {RC_IDENTICAL_ADDRESSES, "Identical adresses not allowed here"},
    {RC_NOT_POSSIBLE, "Operation not possible with this entry"},
    {RC_NO_SCHEDULES, "No schedules have been defined"},
    {RC_SCHEDULE_BLOCKED, "Schedule currently blocked or inactive"},
    {RC_FILE_NOT_EXIST, "This file does not exist"},
    {RC_UNKNOWN_ARCHIVER, "Unknown or unsupported archiver"},
};

}  // namespace

std::span<const ResultCodeEntry> resultCodeTable() { return RESULT_CODES; }

const char* resultMessage(int code) {
  for (const auto& entry : RESULT_CODES)
    if (entry.code == code) return entry.message;
  return "";
}

}  // namespace talmir::core
