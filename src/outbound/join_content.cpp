#include "outbound/join_content.h"

#include <unordered_set>

#include "core/log.h"
#include "outbound/packet_destination.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

namespace {

constexpr uint64_t PACKET_HEADER_SIZE = 58;
constexpr uint64_t PACKET_END_SIZE = 2;

bool isMarker(char c) { return c == '^' || c == '#' || c == '~' || c == '!' || c == '@'; }

std::string withoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return std::string(line);
}

std::string lineKey(const std::string& content) {
  return !content.empty() && isMarker(content[0]) ? content.substr(1) : content;
}

// The keys of the lines written so far. A line marked "~" was sent already:
// it holds its path only against other sent lines, so that the same file
// attached anew is still sent.
struct WrittenKeys {
  std::unordered_set<std::string> unsent, sent;
  std::unordered_set<std::string>& of(const std::string& content) {
    return !content.empty() && content[0] == '~' ? sent : unsent;
  }
};

// Lines go out in blocks: a write per line costs a system call per line.
struct JoinWriter {
  static constexpr size_t BLOCK = 64 * 1024;
  platform::FileHandle& out;
  uint64_t offset = 0;
  std::string block;
  bool write(const std::string& text) {
    block += text;
    return block.size() < BLOCK || flush();
  }
  bool flush() {
    if (block.empty()) return true;
    if (!platform::writeAt(out, offset, block.data(), block.size())) return false;
    offset += block.size();
    block.clear();
    return true;
  }
};

std::string rewritten(const std::string& line, const std::string& content, const PathRewrites& rewrites) {
  std::string path = lineKey(content);
  for (const auto& [from, to] : rewrites)
    if (path == from)
      return content.substr(0, content.size() - path.size()) + to + line.substr(content.size());
  return line;
}

// Calls visit(line) for every line of a regular file; false when it cannot be read.
template <typename Visit>
bool forEachLine(const std::string& path, Visit visit) {
  platform::FileHandle file;
  if (!platform::openRegularForReading(file, path)) return false;
  platform::ChunkReader reader;
  reader.file = &file;
  std::string line;
  while (platform::readLine(reader, line, FLOW_LINE_MAX))
    if (!visit(line)) return false;
  return !reader.failed;
}

bool fail(const std::string& what) {
  core::logProblem("+" + what);
  return false;
}

// Size of a whole packet, or false.
bool wholePacket(const std::string& path, platform::FileHandle& file, uint64_t& size) {
  char end[PACKET_END_SIZE] = {1, 1};
  size_t got = 0;
  if (!platform::openRegularForReading(file, path) || !platform::fileSize(file, size) ||
      size < PACKET_HEADER_SIZE + PACKET_END_SIZE)
    return false;
  return platform::readAt(file, size - PACKET_END_SIZE, end, PACKET_END_SIZE, got) &&
         got == PACKET_END_SIZE && end[0] == 0 && end[1] == 0;
}

// The first file's header, addressed anew, at the start of `out`.
bool writeAddressedHeader(const platform::FileHandle& in, platform::FileHandle& out,
                          const ftn::FtnAddress& destination) {
  uint8_t header[PACKET_HEADER_SIZE];
  size_t got = 0;
  if (!platform::readAt(in, 0, header, sizeof header, got) || got != sizeof header) return false;
  setPacketDestination(header, destination);
  return platform::writeAt(out, 0, header, sizeof header);
}

}  // namespace

std::string flowLinePath(const std::string& line) { return lineKey(withoutLineEnd(line)); }

std::set<std::string> namedPaths(const std::string& flowPath, const PathRewrites& renames) {
  std::set<std::string> named;
  if (renames.empty()) return named;
  forEachLine(flowPath, [&](const std::string& line) {
    for (const auto& [from, to] : renames)
      if (flowLinePath(line) == from) named.insert(from);
    return true;
  });
  return named;
}

bool writeFlowJoin(platform::FileHandle& out, const std::string& base,
                   const std::vector<std::string>& sources, const PathRewrites& rewrites) {
  JoinWriter writer{out, 0, {}};
  WrittenKeys keys;
  bool lastEnded = true;
  if (!base.empty() && !forEachLine(base, [&](const std::string& line) {
        std::string content = withoutLineEnd(line);
        keys.of(content).insert(lineKey(content));
        lastEnded = line.back() == '\n';
        return writer.write(line);
      }))
    return fail("Lines of " + base + " cannot be read or joined");
  if (!lastEnded && !writer.write("\r\n")) return fail("Cannot write a joined file");
  for (const auto& source : sources) {
    bool read = forEachLine(source, [&](const std::string& raw) {
      std::string line = rewritten(raw, withoutLineEnd(raw), rewrites);
      std::string content = withoutLineEnd(line);
      if (content.empty() || keys.unsent.count(lineKey(content)) != 0) return true;
      if (!keys.of(content).insert(lineKey(content)).second) return true;
      return writer.write(line.size() == content.size() ? line + "\r\n" : line);
    });
    if (!read) return fail("Lines of " + source + " cannot be read or joined");
  }
  return writer.flush() || fail("Cannot write a joined file");
}

LineAdded writeWithLine(platform::FileHandle& out, const std::string& base, const std::string& line,
                        std::string* replaced) {
  JoinWriter writer{out, 0, {}};
  std::string key = lineKey(line);
  bool present = false, replacing = false, lastEnded = true;
  if (!base.empty() && !forEachLine(base, [&](const std::string& existing) {
        std::string content = withoutLineEnd(existing);
        lastEnded = existing.back() == '\n';
        bool same = !replacing && lineKey(content) == key && (content.empty() || content[0] != '~');
        if (same && content == line) present = true;
        if (present) return false;
        if (!same) return writer.write(existing);
        // The same file with another marker ("^" delete, "#" truncate after
        // sending, or none): the later wish wins, in the line's place.
        replacing = true;
        if (replaced) *replaced = content;
        return writer.write(line + "\r\n");
      })) {
    if (present) return LineAdded::PRESENT;
    fail("Lines of " + base + " cannot be read");
    return LineAdded::FAILED;
  }
  if (replacing) return writer.flush() ? LineAdded::REPLACED : LineAdded::FAILED;
  if (!lastEnded && !writer.write("\r\n")) return LineAdded::FAILED;
  return writer.write(line + "\r\n") && writer.flush() ? LineAdded::ADDED : LineAdded::FAILED;
}

bool writePacketJoin(platform::FileHandle& out, const std::string& base,
                     const std::vector<std::string>& sources, const ftn::FtnAddress* destination) {
  std::vector<std::string> all;
  if (!base.empty()) all.push_back(base);
  all.insert(all.end(), sources.begin(), sources.end());
  uint64_t offset = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    platform::FileHandle in;
    uint64_t size = 0;
    if (!wholePacket(all[i], in, size)) return fail("Packet " + all[i] + " not joined: not a whole packet");
    uint64_t from = i == 0 ? 0 : PACKET_HEADER_SIZE;
    if (i == 0 && base.empty() && destination) {
      if (!writeAddressedHeader(in, out, *destination)) return fail("Cannot write a joined packet");
      from = PACKET_HEADER_SIZE;
      offset = PACKET_HEADER_SIZE;
    }
    uint64_t length = size - PACKET_END_SIZE - from;
    if (!platform::copyRange(in, from, out, offset, length)) return fail("Cannot write a joined packet");
    offset += length;
  }
  static const char end[PACKET_END_SIZE] = {0, 0};
  return platform::writeAt(out, offset, end, PACKET_END_SIZE) || fail("Cannot write a joined packet");
}

}  // namespace talmir::outbound
