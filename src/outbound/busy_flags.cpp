#include <cctype>
#include <string>

#include "core/text.h"
#include "outbound/dir_cache.h"
#include "outbound/flags.h"
#include "outbound/layout.h"
#include "outbound/node_entry.h"
#include "platform/file_handle.h"
#include "platform/files.h"

namespace talmir::outbound {

namespace {

// The mailer's ".bsy" (and its ".csy" while it calls), found in any case:
// the lower and upper spellings are tried on disk directly, others through
// the directory listing.
bool busyFlagPresent(const OutboundLocation& location, DirectoryCache* cache) {
  if (!location.ok()) return false;
  for (const char* ext : {".bsy", ".csy"}) {
    std::string name = location.baseName + ext;
    std::string upper = core::toUpper(name);
    if (platform::canOpenForReading(location.dir + name) || platform::canOpenForReading(location.dir + upper))
      return true;
    std::string real = realEntryName(cache, location.dir, name);
    if (real != name && real != upper && platform::canOpenForReading(location.dir + real)) return true;
  }
  return false;
}

std::string processIdText() { return std::to_string(platform::currentProcessId()) + "\n"; }

bool holdsOurProcessId(const std::string& path) {
  std::string content;
  if (!platform::readWholeFile(path, content)) return false;
  while (!content.empty() && std::isspace(static_cast<unsigned char>(content.back()))) content.pop_back();
  return content + "\n" == processIdText();
}

}  // namespace

bool isBusy(const ftn::FtnAddress& address, DirectoryCache* cache) {
  return busyFlagPresent(outboundDirFor(address, cache), cache);
}

bool isBusy(const NodeEntry& entry, DirectoryCache* cache) {
  return busyFlagPresent(entryDirFor(entry, cache), cache);
}

bool setBusy(const ftn::FtnAddress& address, bool on) {
  ftn::FtnAddress node{address.zone, address.net, address.node, 0, ftn::FORM_3D};
  OutboundLocation location = outboundDirFor(node);
  if (!location.ok()) return false;
  if (on) {
    if (busyFlagPresent(location, nullptr)) return false;
    return platform::createExclusiveFile(location.dir + location.baseName + ".bsy", processIdText());
  }
  // Only our own flag goes: one the mailer holds must stay.
  std::string path = location.dir + realEntryName(nullptr, location.dir, location.baseName + ".bsy");
  return holdsOurProcessId(path) && platform::removeFile(path);
}

bool clearBusy(const ftn::FtnAddress& address) { return setBusy(address, false); }

BusyHold::~BusyHold() {
  if (!path.empty()) platform::removeFile(path);
}

bool holdBusy(const OutboundLocation& location, DirectoryCache* cache, BusyHold& hold) {
  if (!location.ok() || !platform::isDirectory(location.dir)) return true;
  if (busyFlagPresent(location, cache)) return false;
  std::string path = location.dir + location.baseName + ".bsy";
  if (platform::createExclusiveFile(path, processIdText())) {
    hold.path = path;
    return true;
  }
  // Someone was faster; any other failure leaves the change unguarded, as before.
  return !platform::pathExists(path);
}

int resetDialCounters(const NodeEntry& entry, char which) {
  if (outbound::nodes.empty()) return 1;
  OutboundLocation location = entryDirFor(entry);
  if (!location.ok()) return 1;
  std::string base = entry.fileName.empty() ? location.baseName : baseOf(entry.fileName);
  DirectoryCache cache;
  auto removeCounter = [&](char digit) {
    std::string name = realEntryName(&cache, location.dir, base + ".$$" + digit);
    return removeOutboundFile(&cache, location.dir + name);
  };
  switch (std::tolower(static_cast<unsigned char>(which))) {
    case 'n':
      return removeCounter('0') ? 0 : 1;
    case 'f':
      return removeCounter('2') ? 0 : 1;
    case 'a':
      for (char digit = '0'; digit <= '9'; ++digit) removeCounter(digit);
      return 0;
    default:
      return 4;
  }
}

uint16_t readDialCounter(const std::string& path) {
  platform::FileHandle file;
  unsigned char bytes[2] = {0, 0};
  size_t got = 0;
  if (!platform::openFile(file, path, platform::OpenMode::READ) ||
      !platform::readAt(file, 0, bytes, 2, got) || got != 2)
    return 0;
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace talmir::outbound
