#include "nodelist/userlist.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace talmir::nodelist {

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// One line without its line feed; false to stop the scan.
bool scanLine(std::string_view line, std::string_view name, const UserMatch& onMatch) {
  const size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return true;
  std::string_view entry = line.substr(blank + 1);
  // The first word is the surname: "Smith" finds Anna Smith as "Anna" does.
  if (!startsWithIgnoringCase(entry, name) && !startsWithIgnoringCase(line, name)) return true;
  const size_t comma = entry.find(',');
  if (comma == std::string_view::npos) return true;
  std::string_view address = entry.substr(comma + 1);
  address = address.substr(0, address.find('\r'));
  return onMatch(entry.substr(0, comma), address);
}

// The lines of one chunk up to its last line feed; answers the bytes used,
// 0 when the chunk holds no line feed. `stop` is set when onMatch said so.
size_t scanChunk(std::string_view chunk, std::string_view name, const UserMatch& onMatch, bool& stop) {
  size_t start = 0;
  for (;;) {
    const void* lf = std::memchr(chunk.data() + start, '\n', chunk.size() - start);
    if (!lf) return start;
    const size_t end = size_t(static_cast<const char*>(lf) - chunk.data());
    if (!scanLine(chunk.substr(start, end - start), name, onMatch)) {
      stop = true;
      return end + 1;
    }
    start = end + 1;
  }
}

}  // namespace

void scanUserlist(const ByteSource& source, std::string_view name, size_t chunkSize,
                  const UserMatch& onMatch) {
  if (chunkSize == 0) return;
  std::vector<char> buffer(chunkSize);
  uint64_t offset = 0;
  bool skippingLongLine = false;
  for (;;) {
    const size_t got = source.read(offset, reinterpret_cast<uint8_t*>(buffer.data()), chunkSize);
    if (got == 0) return;
    std::string_view chunk(buffer.data(), got);
    size_t used = 0;
    if (skippingLongLine) {
      // The rest of a line longer than a chunk: up to its line feed.
      const size_t lf = chunk.find('\n');
      used = lf == std::string_view::npos ? got : lf + 1;
      skippingLongLine = lf == std::string_view::npos;
    }
    bool stop = false;
    if (!skippingLongLine) used += scanChunk(chunk.substr(used), name, onMatch, stop);
    if (stop) return;
    if (got < chunkSize) {
      // The end of the file: a last line without its line feed counts too.
      if (used < got) scanLine(chunk.substr(used), name, onMatch);
      return;
    }
    if (used == 0) {
      skippingLongLine = true;
      used = got;
    }
    offset += used;
  }
}

}  // namespace talmir::nodelist
