// One mailer line: what the configuration names, and the live state of its
// current session (written only by the line's reader thread).
#pragma once

#include <cstdint>
#include <string>

namespace talmir::monitor {

struct LineEntry {
  std::string pipeName;     // up to 80
  std::string logFile;      // up to 255
  std::string description;  // up to 40
  int16_t lineNumber = 0;
};

constexpr size_t PIPE_NAME_MAX = 80;
constexpr size_t LINE_LOG_FILE_MAX = 255;
constexpr size_t LINE_DESCRIPTION_MAX = 40;

}  // namespace talmir::monitor
