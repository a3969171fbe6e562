#include "outbound/polls.h"

#include "core/text.h"
#include "outbound/dir_cache.h"
#include "outbound/layout.h"
#include "platform/file_handle.h"
#include "platform/files.h"

namespace talmir::outbound {

namespace {

// The zone directory and then the point directory, created when missing;
// nothing above the outbound parent is ever created.
bool ensureNodeDirectory(const OutboundLocation& location, const ftn::FtnAddress& address) {
  if (!location.ok()) return false;
  if (address.form == ftn::FORM_4D) {
    std::string zoneDir = directoryPart(location.dir.substr(0, location.dir.size() - 1));
    if (!ensureDirectory(nullptr, zoneDir)) return false;
  }
  return ensureDirectory(nullptr, location.dir);
}

// Path of the node's file with this extension: an existing one in any case,
// else the lower-case name.
std::string nodeFilePath(const OutboundLocation& location, const std::string& extension) {
  std::string name = location.baseName + "." + core::toLower(extension);
  return location.dir + platform::findEntryIgnoringCase(location.dir, name);
}

bool isUsableLine(const std::string& line) {
  return !line.empty() && line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

std::string attachedPath(const std::string& line) {
  if (!line.empty() && (line[0] == '^' || line[0] == '#' || line[0] == '~')) return line.substr(1);
  return line;
}

}  // namespace

std::string createPoll(const ftn::FtnAddress& address, char flavour) {
  std::string extension = flowExtension(flavour);
  if (extension.empty() || !ftn::isValidAddress(address)) return {};
  OutboundLocation location = outboundDirFor(address);
  if (!ensureNodeDirectory(location, address)) return {};
  std::string path = nodeFilePath(location, extension);
  platform::FileHandle file;
  return platform::openFile(file, path, platform::OpenMode::WRITE_CREATE) ? path : std::string();
}

int appendNodeLine(const ftn::FtnAddress& address, const std::string& line, const std::string& extension,
                   bool mustExist) {
  if (!isUsableLine(line)) return APPEND_BAD_LINE;
  OutboundLocation location = outboundDirFor(address);
  if (!ftn::isValidAddress(address) || !ensureNodeDirectory(location, address)) return APPEND_CANNOT_OPEN;
  if (mustExist && !platform::canOpenForReading(attachedPath(line))) return APPEND_FILE_MISSING;
  std::string path = nodeFilePath(location, extension);
  return platform::appendToFile(path, line + "\r\n") ? APPEND_OK : APPEND_CANNOT_OPEN;
}

int attachFiles(const ftn::FtnAddress& address, char flavour, const std::vector<std::string>& lines) {
  std::string extension = flowExtension(flavour);
  if (extension.empty()) return 0;
  int written = 0;
  for (const auto& line : lines)
    if (appendNodeLine(address, line, extension, true) == APPEND_OK) ++written;
  return written;
}

int requestFiles(const ftn::FtnAddress& address, const std::vector<std::string>& lines) {
  int written = 0;
  for (const auto& line : lines)
    if (appendNodeLine(address, line, "req", false) == APPEND_OK) ++written;
  return written;
}

}  // namespace talmir::outbound
