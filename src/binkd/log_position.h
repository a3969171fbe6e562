// How far binkd's log has been taken into the history, kept in a small text
// file beside the history file and changed only under the history file's
// lock: `done` is the end of what was read (sessions that ended before it
// are recorded), `resume` the first line of the oldest session that was
// still running then (the next reading starts there, so such a session is
// seen whole). Each point names its file by identity, so that a rotation of
// the log between two readings is noticed and the old file found.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "binkd/log_files.h"

namespace talmir::binkd {

constexpr const char* POSITION_FILE_NAME = "TALMIR.BLP";
constexpr const char* POSITION_TEMP_NAME = "TALMIR.BL$";

struct LogPoint {
  LogIdentity file;
  uint64_t offset = 0;
  bool operator==(const LogPoint&) const = default;
};

struct LogPosition {
  std::string logPath;  // as configured
  LogPoint resume;
  LogPoint done;
  // binkd's time stamps of the lines at `resume` and before `done`, so that
  // a reading that finds their file gone can say which span it lost; empty
  // when not known.
  std::string resumeStamp;
  std::string doneStamp;
  bool operator==(const LogPosition&) const = default;
};

std::string encodePosition(const LogPosition& position);
// Nothing when the text is not one that encodePosition wrote.
std::optional<LogPosition> decodePosition(std::string_view text);

// The position file beside the history file at `historyPath`.
std::string positionFilePath(const std::string& historyPath);

enum class PositionRead { FOUND, MISSING, DAMAGED };

PositionRead readPosition(const std::string& path, LogPosition& position);
// Replaces the file in one rename: a crash leaves the old or the new one.
bool writePosition(const std::string& path, const LogPosition& position);

}  // namespace talmir::binkd
