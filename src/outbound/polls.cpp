#include "outbound/polls.h"

#include <cctype>

#include "core/log.h"
#include "core/result_codes.h"
#include "core/run_outcome.h"
#include "core/system_error.h"
#include "core/text.h"
#include "outbound/busy_flags.h"
#include "outbound/dir_cache.h"
#include "outbound/layout.h"
#include "outbound/mail_log.h"
#include "outbound/mailer_state.h"
#include "outbound/transaction.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/safe_files.h"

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

char flavourShown(const std::string& extension) {
  char l = static_cast<char>(std::toupper(static_cast<unsigned char>(extension[0])));
  return l == 'F' ? 'N' : l;
}

void logAdded(const ftn::FtnAddress& address, const std::string& line, const std::string& extension) {
  if (core::equalsIgnoringCase(extension, "req"))
    logMailChange("Requested from", address, "", requestLineForLog(line));
  else
    logMailChange("Attached to", address, std::string(" ") + flavourShown(extension), line);
}

}  // namespace

int createPoll(const ftn::FtnAddress& address, char flavour, std::string& path) {
  path.clear();
  std::string extension = flowExtension(flavour);
  if (extension.empty()) return core::RC_BAD_PARAMETER;
  if (!ftn::isValidAddress(address)) return core::RC_BAD_ADDRESS;
  OutboundLocation location = outboundDirFor(address);
  if (!ensureNodeDirectory(location, address)) return core::RC_FILE_PROBLEM;
  BusyHold hold;
  if (int rc = holdBusy(location, nullptr, hold); rc != core::RC_OK) {
    logNodeSkipped(address, rc);
    return rc;
  }
  std::string file = nodeFilePath(location, extension);
  platform::EntryKind kind = platform::entryStatus(file).kind;
  if (kind != platform::EntryKind::REGULAR) {
    platform::FileHandle created;
    if (kind != platform::EntryKind::MISSING) {
      core::logProblem("-" + file + " cannot be made: it is no regular file");
      return core::RC_FILE_PROBLEM;
    }
    if (platform::createNewFile(created, file) != platform::FsResult::OK) {
      core::noteSystemError(core::systemErrorText("Cannot create", file));
      return core::RC_FILE_PROBLEM;
    }
    logMailChange("Polled", address, std::string(" ") + flavourShown(extension), namePart(file) + " created");
  }
  // A crash poll is a call wanted now: the mailer's hold of the node ends.
  if (extension[0] == 'c') liftHold(address, location, nullptr);
  path = file;
  return core::RC_OK;
}

int appendNodeLine(const ftn::FtnAddress& address, const std::string& line, const std::string& extension,
                   bool mustExist) {
  if (!isUsableLine(line)) return APPEND_BAD_LINE;
  OutboundLocation location = outboundDirFor(address);
  if (!ftn::isValidAddress(address) || !ensureNodeDirectory(location, address)) return APPEND_CANNOT_OPEN;
  if (mustExist && !platform::canOpenForReading(attachedPath(line))) return APPEND_FILE_MISSING;
  BusyHold hold;
  if (int rc = holdBusy(location, nullptr, hold); rc != core::RC_OK) {
    logNodeSkipped(address, rc);
    return rc == core::RC_NODE_BUSY ? APPEND_BUSY : APPEND_CANNOT_OPEN;
  }
  std::string path = nodeFilePath(location, extension);
  std::string replaced;
  LineAdded added = appendLineSafely(path, line, nullptr, &replaced);
  if (added == LineAdded::FAILED) {
    core::logProblem("+" + path + " cannot be written, line not added");
    core::noteFailure(core::RC_FILE_PROBLEM);
    return APPEND_CANNOT_OPEN;
  }
  if (added == LineAdded::ADDED) logAdded(address, line, extension);
  if (added == LineAdded::REPLACED)
    logMailChange("Attached to", address, std::string(" ") + flavourShown(extension),
                  line + " in place of " + replaced);
  return APPEND_OK;
}

int attachFiles(const ftn::FtnAddress& address, char flavour, const std::vector<std::string>& lines) {
  std::string extension = flowExtension(flavour);
  OutboundLocation location = outboundDirFor(address);
  if (extension.empty() || !ftn::isValidAddress(address) || !ensureNodeDirectory(location, address)) return 0;
  BusyHold hold;  // each line's own hold nests in this one
  if (int rc = holdBusy(location, nullptr, hold); rc != core::RC_OK) {
    logNodeSkipped(address, rc);
    return rc == core::RC_NODE_BUSY ? APPEND_BUSY : 0;
  }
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
