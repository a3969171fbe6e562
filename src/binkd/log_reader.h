// The lines of a log file from an offset on, read in blocks. A line is
// outside data: one longer than LOG_LINE_MAX is passed over whole, so no
// line, however long, is held in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "binkd/log_source.h"
#include "platform/file_handle.h"

namespace talmir::binkd {

constexpr size_t LOG_LINE_MAX = 8192;
constexpr size_t LOG_READ_BLOCK = 65536;

// Hands every line (without its line feed) that starts at or after `from`
// and ends before `end` to `take` with the offset of its first byte. The
// bytes after the last line feed form a line only with `takeUnfinished`
// (a file that will not grow any more). Answers the offset after the last
// line handed on or passed over: where the next read starts.
using LineTaker = std::function<void(std::string_view line, uint64_t at)>;
uint64_t readLogLines(const platform::FileHandle& file, uint64_t from, uint64_t end, bool takeUnfinished,
                      const LineTaker& take);
// The same from a log file that may be compressed.
uint64_t readLogLines(LogSource& source, uint64_t from, uint64_t end, bool takeUnfinished,
                      const LineTaker& take);

}  // namespace talmir::binkd
