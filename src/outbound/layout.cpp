#include "outbound/layout.h"

#include <cctype>
#include <cstdio>

#include "config/settings.h"
#include "core/app_state.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "core/run_outcome.h"
#include "core/text.h"
#include "ftn/domains.h"
#include "outbound/dir_cache.h"
#include "outbound/outbound_state.h"

namespace talmir::outbound {

namespace {

// Outbound names are ASCII: no locale is asked.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isOneOf(std::string_view text, std::initializer_list<std::string_view> choices) {
  for (auto choice : choices)
    if (text == choice) return true;
  return false;
}

// Writes `letter` in the case of `model`, so that a lower-case extension stays lower case.
char inCaseOf(char letter, char model) {
  bool lower = std::islower(static_cast<unsigned char>(model)) != 0;
  return lower ? static_cast<char>(std::tolower(static_cast<unsigned char>(letter))) : upper(letter);
}

std::string zoneExtension(uint16_t zone) {
  char ext[8];
  std::snprintf(ext, sizeof ext, ".%03x", zone);
  return ext;
}

// A domain's outbound name becomes a directory name in the outbound parent:
// one that could lead elsewhere gives no directory.
bool isPlainName(const std::string& name) {
  for (char c : name)
    if (c == '/' || static_cast<unsigned char>(c) < ' ') return false;
  return !name.empty() && name != "." && name != "..";
}

// The name of the main outbound directory itself ("outbound" of ".../outbound/").
std::string mainOutboundName() {
  std::string dir = config::settings.outboundDir;
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir.substr(dir.rfind('/') + 1);
}

// The zone's directory name in the outbound parent; empty when the zone is
// not the own zone and no domain lists it.
std::string zoneDirectoryName(uint16_t zone) {
  int domain = ftn::findDomainForZone(zone, nullptr);
  if (domain < 0 || !isPlainName(ftn::domains[domain].outboundName)) return {};
  std::string name = core::toLower(ftn::domains[domain].outboundName);
  name = domainHomeZone(static_cast<size_t>(domain)) == zone ? name : name + zoneExtension(zone);
  // Never the own zone's directory: two zones' mail would mix.
  return core::equalsIgnoringCase(name, mainOutboundName()) ? std::string() : name;
}

// The directory of a zone, closing "/"; empty when it has none.
std::string zoneDirectory(uint16_t zone, DirectoryCache* cache) {
  if (zone == ftn::ownAddress.zone) return config::settings.outboundDir;
  std::string name = zoneDirectoryName(zone);
  if (name.empty()) return {};
  const std::string& parent = core::appState.outboundParent;
  return parent + realEntryName(cache, parent, name) + "/";
}

// The zone of a three-digit hexadecimal extension ("015"), or 0.
uint16_t zoneOfExtension(std::string_view ext) {
  if (ext.size() != 3) return 0;
  uint16_t zone = 0;
  for (char c : ext) {
    if (!isHexDigit(c)) return 0;
    zone = static_cast<uint16_t>(zone * 16 + (c <= '9' ? c - '0' : upper(c) - 'A' + 10));
  }
  return zone;
}

std::string hex8(uint32_t value) {
  std::string text(8, '0');
  for (size_t i = 8; i-- > 0; value >>= 4) text[i] = "0123456789abcdef"[value & 0xF];
  return text;
}

}  // namespace

uint16_t domainHomeZone(size_t domain) {
  if (domain >= ftn::domains.size()) return 0;
  const ftn::DomainEntry& entry = ftn::domains[domain];
  // The own domain's bare directory is the main outbound, the home of the own zone.
  if (core::numberListContains(entry.zoneList.c_str(), ftn::ownAddress.zone) ||
      core::equalsIgnoringCase(entry.outboundName, mainOutboundName()))
    return 0;
  // A name with a dot could be read as another domain's "name.zzz".
  if (!isPlainName(entry.outboundName) || entry.outboundName.find('.') != std::string::npos) return 0;
  // A bare directory (and a zone) an earlier domain names is that domain's.
  for (size_t i = 0; i < domain; ++i)
    if (core::equalsIgnoringCase(ftn::domains[i].outboundName, entry.outboundName)) return 0;
  uint16_t zone = ftn::firstListedZone(entry);
  if (zone == 0 || ftn::findDomainForZone(zone, nullptr) != static_cast<int>(domain)) return 0;
  return zone;
}

uint16_t zoneOfDirectoryName(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    for (size_t i = 0; i < ftn::domains.size(); ++i)
      if (core::equalsIgnoringCase(ftn::domains[i].outboundName, name) && domainHomeZone(i) != 0)
        return domainHomeZone(i);
    return 0;
  }
  uint16_t zone = zoneOfExtension(name.substr(dot + 1));
  if (zone == 0 || zone == ftn::ownAddress.zone) return 0;
  return core::equalsIgnoringCase(zoneDirectoryName(zone), name) ? zone : 0;
}

uint16_t formerZoneOfDirectoryName(std::string_view name) {
  size_t dot = name.rfind('.');
  uint16_t zone = dot == std::string_view::npos ? 0 : zoneOfExtension(name.substr(dot + 1));
  int domain = zone == 0 ? -1 : ftn::findDomainForZone(zone, nullptr);
  if (domain < 0 || domainHomeZone(static_cast<size_t>(domain)) != zone) return 0;
  return core::equalsIgnoringCase(ftn::domains[domain].outboundName, name.substr(0, dot)) ? zone : 0;
}

std::string nodeBaseName(uint16_t net, uint16_t node) { return hex8(uint32_t{net} << 16 | node); }

std::string pointBaseName(uint16_t point) { return hex8(point); }

std::string pointDirName(uint16_t net, uint16_t node) { return nodeBaseName(net, node) + ".pnt"; }

OutboundLocation outboundDirFor(const ftn::FtnAddress& address, DirectoryCache* cache) {
  OutboundLocation location;
  std::string dir = zoneDirectory(address.zone, cache);
  if (dir.empty()) return location;
  if (address.form == ftn::FORM_4D) {
    dir += realEntryName(cache, dir, pointDirName(address.net, address.node)) + "/";
    location.baseName = pointBaseName(address.point);
  } else {
    location.baseName = nodeBaseName(address.net, address.node);
  }
  location.dir = dir;
  return location;
}

OutboundLocation entryDirFor(const NodeEntry& entry, DirectoryCache* cache) {
  const auto& spellings = outboundState.zoneDirSpellings;
  const bool ownZoneDir = entry.zoneDir > 0 && entry.zoneDir <= spellings.size();
  if (!ownZoneDir && (entry.form != ftn::FORM_4D || entry.pointDirName.empty()))
    return outboundDirFor(addressOf(entry), cache);
  OutboundLocation location;
  std::string dir = ownZoneDir ? spellings[entry.zoneDir - 1u] : zoneDirectory(entry.zone, cache);
  if (dir.empty()) return location;
  if (entry.form != ftn::FORM_4D) {
    location.dir = dir;
    location.baseName = nodeBaseName(entry.net, entry.node);
    return location;
  }
  std::string pointDir = entry.pointDirName;
  if (pointDir.empty()) pointDir = realEntryName(cache, dir, pointDirName(entry.net, entry.node));
  location.dir = dir + pointDir + "/";
  location.baseName = pointBaseName(entry.point);
  return location;
}

FileClass classifyOutboundFile(std::string_view name) {
  if (name.size() < 3) return CLASS_NONE;
  const char* last = name.data() + name.size() - 3;
  const char upperExt[3] = {upper(last[0]), upper(last[1]), upper(last[2])};
  std::string_view ext(upperExt, 3);
  std::string_view tail = ext.substr(1);
  std::string_view head = ext.substr(0, 2);
  if (isOneOf(ext, {"CLO", "HLO", "FLO", "ILO", "DLO"})) return CLASS_FLOW;
  if (tail == "UT") return CLASS_PACKET;
  if (ext == "REQ") return CLASS_REQUEST;
  if (isOneOf(ext, {"VLO", "ULO", "XLO", "YLO", "ZLO"})) return CLASS_FROZEN_FLOW;
  if (tail == "UX") return CLASS_FROZEN_PACKET;
  if (ext == "REX") return CLASS_FROZEN_REQUEST;
  if (head == "$$") return CLASS_DIAL_COUNTER;
  if (isOneOf(head, {"MO", "TU", "WE", "TH", "FR", "SA", "SU"})) return CLASS_BUNDLE;
  return CLASS_NONE;
}

char flavourOfFile(std::string_view name) {
  if (name.size() < 3) return 0;
  char letter = upper(name[name.size() - 3]);
  return letter == 'F' || letter == 'O' ? 'N' : letter;
}

std::string setFlavourInName(std::string_view name, char letter) {
  std::string result(name);
  if (result.size() < 3) return result;
  FileClass cls = classifyOutboundFile(name);
  char written = upper(letter);
  if (written == 'N' || written == 'F' || written == 'O')
    written = cls == CLASS_FLOW ? 'F' : cls == CLASS_PACKET ? 'O' : 'N';
  size_t pos = result.size() - 3;
  result[pos] = inCaseOf(written, result[pos + 1]);
  return result;
}

MailerFile mailerFileOf(std::string_view name) {
  std::string ext = core::toLower(extensionOf(name));
  if (ext == "bsy") return MailerFile::BUSY;
  if (ext == "csy") return MailerFile::CALLING;
  if (ext == "try") return MailerFile::TRIES;
  if (ext == "hld") return MailerFile::HOLD;
  if (ext == "sts") return MailerFile::STATUS;
  return MailerFile::NONE;
}

std::string mailerFileName(const std::string& baseName, MailerFile kind) {
  switch (kind) {
    case MailerFile::BUSY:
      return baseName + ".bsy";
    case MailerFile::CALLING:
      return baseName + ".csy";
    case MailerFile::TRIES:
      return baseName + ".try";
    case MailerFile::HOLD:
      return baseName + ".hld";
    case MailerFile::STATUS:
      return baseName + ".sts";
    case MailerFile::NONE:
      break;
  }
  return baseName;
}

bool isFlavourLetter(char letter) {
  char l = upper(letter);
  return l == 'N' || l == 'F' || l == 'C' || l == 'H' || l == 'D' || l == 'I';
}

std::string flowExtension(char letter) {
  if (!isFlavourLetter(letter)) return {};
  char l = upper(letter) == 'N' ? 'f' : static_cast<char>(std::tolower(letter));
  return std::string(1, l) + "lo";
}

std::string packetExtension(char letter) {
  if (!isFlavourLetter(letter)) return {};
  char l = upper(letter);
  l = l == 'N' || l == 'F' ? 'o' : static_cast<char>(std::tolower(l));
  return std::string(1, l) + "ut";
}

std::string frozenExtension(std::string_view extension) {
  std::string ext(extension);
  if (ext.size() != 3) return ext;
  static const std::string_view from = "FCHID", to = "VUXYZ";
  switch (classifyOutboundFile(ext)) {
    case CLASS_FLOW:
      ext[0] = inCaseOf(to[from.find(upper(ext[0]))], ext[0]);
      break;
    case CLASS_PACKET:
    case CLASS_REQUEST:
      ext[2] = inCaseOf('X', ext[2]);
      break;
    default:
      break;
  }
  return ext;
}

std::string unfrozenExtension(std::string_view extension) {
  std::string ext(extension);
  if (ext.size() != 3) return ext;
  static const std::string_view from = "VUXYZ", to = "FCHID";
  switch (classifyOutboundFile(ext)) {
    case CLASS_FROZEN_FLOW:
      ext[0] = inCaseOf(to[from.find(upper(ext[0]))], ext[0]);
      break;
    case CLASS_FROZEN_PACKET:
      ext[2] = inCaseOf('T', ext[2]);
      break;
    case CLASS_FROZEN_REQUEST:
      ext[2] = inCaseOf('Q', ext[2]);
      break;
    default:
      break;
  }
  return ext;
}

bool hasOutboundShape(std::string_view name) {
  if (name.size() != 12 || name[8] != '.') return false;
  for (size_t i = 0; i < 8; ++i)
    if (!isHexDigit(name[i])) return false;
  return true;
}

std::string extensionOf(std::string_view name) {
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string baseOf(std::string_view name) { return std::string(name.substr(0, name.rfind('.'))); }

namespace {

std::vector<std::string> listFilesWithBase(const OutboundLocation& location, DirectoryCache& cache) {
  std::vector<std::string> names;
  if (!location.ok()) return names;
  const CachedDirectory& listing = cachedDirectory(cache, location.dir);
  for (uint32_t slot : slotsWithBase(listing, location.baseName)) {
    std::string_view name = slotName(listing, slot);
    if (listing.slots[slot].kind == SLOT_DIRECTORY || !hasOutboundShape(name)) continue;
    if (classifyOutboundFile(name) == CLASS_NONE) continue;
    if (listing.slots[slot].kind != SLOT_REGULAR) {
      core::logProblem("-" + location.dir + std::string(name) + " is no regular file, left alone");
      core::noteFailure(core::RC_FILE_PROBLEM);
      continue;
    }
    names.emplace_back(name);
  }
  return names;
}

}  // namespace

std::vector<std::string> listNodeFiles(const ftn::FtnAddress& address, DirectoryCache* cache) {
  DirectoryCache local;
  DirectoryCache& use = cache ? *cache : local;
  return listFilesWithBase(outboundDirFor(address, &use), use);
}

std::vector<std::string> listNodeFiles(const NodeEntry& entry, DirectoryCache* cache) {
  DirectoryCache local;
  DirectoryCache& use = cache ? *cache : local;
  return listFilesWithBase(entryDirFor(entry, &use), use);
}

}  // namespace talmir::outbound
