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
  NodeStatus& status = entry.status;
  if (!keep) status = NodeStatus{};
  char l = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  switch (l) {
    case 'F':
    case 'O':
    case 'N':
      addFlavour(status, Flavour::NORMAL);
      return;
    case 'C':
      addFlavour(status, Flavour::CRASH);
      return;
    case 'H':
      addFlavour(status, Flavour::HOLD);
      return;
    case 'D':
      addFlavour(status, Flavour::DIRECT);
      return;
    case 'I':
      addFlavour(status, Flavour::IMMEDIATE);
      return;
    case 'R':
      status.request = true;
      return;
    case 'V':
    case 'U':
    case 'X':
    case 'Y':
    case 'Z':
      status.other = OtherMark::FROZEN;
      return;
    case '$': {
      char which = counterExtension.size() == 3 ? counterExtension[2] : '?';
      if (which == '0') {
        if (!counterPath.empty()) entry.tries = readDialCounter(counterPath);
      } else if (which != '1' && which != '2') {
        status.other = OtherMark::ODD_COUNTER;
      }
      return;
    }
    case '\0':
      return;  // no letter at all
    default:
      status.other = OtherMark::UNKNOWN_FLAVOUR;
      status.unknownFlavour = l;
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
  NodeStatus& status = entry.status;
  status.flavours = 0;
  status.other = OtherMark::NONE;
  status.unknownFlavour = 0;
  if (!keepRequest) status.request = false;
}

char statusLetterOfFile(const std::string& name) {
  std::string ext = core::toUpper(extensionOf(name));
  if (ext.size() != 3) return 0;
  return ext[2] == 'X' ? 'X' : ext[0];
}

std::pair<uint32_t, uint16_t> measureOutboundPath(const std::string& path) {
  return measureOutboundPath(path, platform::entryStatus(path));
}

std::pair<uint32_t, uint16_t> measureOutboundPath(const std::string& path,
                                                  const platform::EntryStatus& status) {
  std::string ext = core::toUpper(extensionOf(namePart(path)));
  if (ext.size() != 3) return {0, 0};
  std::string_view tail = std::string_view(ext).substr(1);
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
    entry.fileDate = calendarDateOf(status.modifiedSeconds);
}

std::pair<uint32_t, uint16_t> measureOutboundFile(const NodeEntry& entry) {
  OutboundLocation location = entryDirFor(entry);
  if (!location.ok()) return {0, 0};
  return measureOutboundPath(location.dir + entry.fileName);
}

}  // namespace talmir::outbound
