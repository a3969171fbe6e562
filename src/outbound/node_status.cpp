#include "outbound/node_status.h"

#include <algorithm>
#include <cctype>

#include "core/text.h"
#include "outbound/dial_counters.h"
#include "outbound/dir_cache.h"
#include "outbound/layout.h"
#include "outbound/scanner.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/safe_files.h"

namespace talmir::outbound {

namespace {

// A flow line longer than this names no file; measuring stops there.
constexpr size_t MEASURED_LINE_MAX = 4096;

size_t positionOf(char letter) {
  switch (letter) {
    case 'N':
      return STATUS_POS_NORMAL;
    case 'C':
      return STATUS_POS_CRASH;
    case 'H':
      return STATUS_POS_HOLD;
    case 'D':
      return STATUS_POS_DIRECT;
    case 'I':
      return STATUS_POS_IMMEDIATE;
    case 'R':
      return STATUS_POS_REQUEST;
    default:
      return STATUS_POS_OTHER;
  }
}

// A flow file's line as a path: cut at ";", CR or LF and before the blanks
// in front of a comment, a leading "^" or "#" dropped. Lines marked "~" name files already sent: empty.
std::string listedPath(std::string_view line) {
  size_t end = line.find_first_of(";\r\n");
  if (end != std::string_view::npos) line = line.substr(0, end);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  if (!line.empty() && line[0] == '~') return {};
  if (!line.empty() && (line[0] == '^' || line[0] == '#')) line.remove_prefix(1);
  return std::string(line);
}

}  // namespace

void applyFlavourAt(NodeEntry& entry, char letter, bool keep, const std::string& counterExtension,
                    const std::string& counterPath) {
  if (!keep || entry.status.size() != STATUS_LENGTH) entry.status = STATUS_EMPTY;
  char l = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  if (l == 'F' || l == 'O') l = 'N';
  switch (l) {
    case 'N':
    case 'C':
    case 'H':
    case 'D':
    case 'I':
    case 'R':
      entry.status[positionOf(l)] = l;
      return;
    case 'V':
    case 'U':
    case 'X':
    case 'Y':
    case 'Z':
      entry.status[STATUS_POS_OTHER] = 'F';
      return;
    case '$': {
      char which = counterExtension.size() == 3 ? counterExtension[2] : '?';
      if (which == '0') {
        if (!counterPath.empty()) entry.tries = readDialCounter(counterPath);
      } else if (which != '1' && which != '2') {
        entry.status[STATUS_POS_OTHER] = '$';
      }
      return;
    }
    default:
      entry.status[STATUS_POS_OTHER] = l;
  }
}

void applyFlavourToStatus(NodeEntry& entry, char letter, bool keep, const std::string& counterExtension) {
  std::string counterPath;
  if (counterExtension.size() == 3 && counterExtension[2] == '0') {
    OutboundLocation location = entryDirFor(entry);
    std::string name = baseOf(entry.fileName) + "." + counterExtension;
    counterPath = location.dir + realEntryName(nullptr, location.dir, name);
  }
  applyFlavourAt(entry, letter, keep, counterExtension, counterPath);
}

void clearFlavourFlags(NodeEntry& entry, bool keepRequest) {
  if (entry.status.size() != STATUS_LENGTH) entry.status = STATUS_EMPTY;
  for (size_t pos = 0; pos < STATUS_LENGTH; ++pos) {
    if (pos == STATUS_POS_BUSY || pos == STATUS_POS_HELD || (keepRequest && pos == STATUS_POS_REQUEST))
      continue;
    entry.status[pos] = '-';
  }
}

char statusLetterOfFile(const std::string& name) {
  std::string ext = core::toUpper(extensionOf(name));
  if (ext.size() != 3) return 0;
  return ext[2] == 'X' ? 'X' : ext[0];
}

std::pair<uint32_t, uint16_t> measureOutboundPath(const std::string& path) {
  std::string ext = core::toUpper(extensionOf(namePart(path)));
  if (ext.size() != 3) return {0, 0};
  std::string_view tail = std::string_view(ext).substr(1);
  platform::EntryStatus status = platform::entryStatus(path);
  if (tail == "UT" || ext == "REQ")
    return {static_cast<uint32_t>(std::min<uint64_t>(status.size, UINT32_MAX)), 1};
  platform::FileHandle file;
  if (tail != "LO" || !platform::openRegularForReading(file, path)) return {0, 0};
  platform::ChunkReader reader;
  reader.file = &file;
  uint64_t bytes = 0;
  unsigned files = 0;
  std::string line;
  while (platform::readLine(reader, line, MEASURED_LINE_MAX)) {
    std::string listed = listedPath(line);
    if (listed.empty()) continue;
    auto info = platform::fileInfo(listed);
    if (info) bytes += info->size;
    ++files;
  }
  return {static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX)),
          static_cast<uint16_t>(std::min(files, 65535u))};
}

void readEntryDate(NodeEntry& entry) {
  OutboundLocation location = entryDirFor(entry);
  if (!location.ok() || entry.fileName.empty()) return;
  platform::EntryStatus status = platform::entryStatus(location.dir + entry.fileName);
  if (status.kind != platform::EntryKind::MISSING && status.kind != platform::EntryKind::FAILED)
    entry.date = packedDate(status.modifiedSeconds);
}

std::pair<uint32_t, uint16_t> measureOutboundFile(const NodeEntry& entry) {
  OutboundLocation location = entryDirFor(entry);
  if (!location.ok()) return {0, 0};
  return measureOutboundPath(location.dir + entry.fileName);
}

}  // namespace talmir::outbound
