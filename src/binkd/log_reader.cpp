#include "binkd/log_reader.h"

#include <algorithm>
#include <memory>
#include <string>

namespace talmir::binkd {

namespace {

// The line being gathered across blocks.
struct Pending {
  std::string text;
  uint64_t at = 0;
  bool tooLong = false;  // passed over up to its line feed
};

void addToLine(Pending& line, std::string_view piece) {
  if (line.tooLong) return;
  if (line.text.size() + piece.size() > LOG_LINE_MAX) {
    line.tooLong = true;
    line.text.clear();
    line.text.shrink_to_fit();
    return;
  }
  line.text.append(piece);
}

using ReadAt = std::function<bool(uint64_t offset, char* buffer, size_t size, size_t& got)>;

uint64_t readLines(const ReadAt& read, uint64_t from, uint64_t end, bool takeUnfinished, const LineTaker& take) {
  auto block = std::make_unique<char[]>(LOG_READ_BLOCK);
  Pending line{{}, from, false};
  uint64_t next = from;  // after the last whole line
  uint64_t offset = from;
  while (offset < end) {
    size_t got = 0;
    size_t want = static_cast<size_t>(std::min<uint64_t>(LOG_READ_BLOCK, end - offset));
    if (!read(offset, block.get(), want, got) || got == 0) break;
    std::string_view data(block.get(), got);
    size_t start = 0;
    for (size_t feed = data.find('\n'); feed != std::string_view::npos; feed = data.find('\n', start)) {
      addToLine(line, data.substr(start, feed - start));
      if (!line.tooLong) take(line.text, line.at);
      next = offset + feed + 1;
      line = Pending{{}, next, false};
      start = feed + 1;
    }
    addToLine(line, data.substr(start));
    offset += got;
  }
  if (offset > next && takeUnfinished) {
    if (!line.tooLong) take(line.text, line.at);
    return offset;
  }
  // An endless line without a line feed is not read again and again.
  return line.tooLong ? offset : next;
}

}  // namespace

uint64_t readLogLines(const platform::FileHandle& file, uint64_t from, uint64_t end, bool takeUnfinished,
                      const LineTaker& take) {
  return readLines([&](uint64_t offset, char* buffer, size_t size,
                       size_t& got) { return platform::readAt(file, offset, buffer, size, got); },
                   from, end, takeUnfinished, take);
}

uint64_t readLogLines(LogSource& source, uint64_t from, uint64_t end, bool takeUnfinished,
                      const LineTaker& take) {
  return readLines([&](uint64_t offset, char* buffer, size_t size,
                       size_t& got) { return readSource(source, offset, buffer, size, got); },
                   from, end, takeUnfinished, take);
}

}  // namespace talmir::binkd
