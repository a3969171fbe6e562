// Where every address's files live, how they are named and classified, and
// which files belong to one node. Nothing else spells an outbound extension.
//
// Names are found ignoring case; names created new are lower case (the
// mailer builds zone and point directory names in lower case and finds them
// only so). Directory paths end in "/".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ftn/address.h"
#include "outbound/node_entry.h"

namespace talmir::outbound {

struct DirectoryCache;

enum FileClass : int {
  CLASS_NONE = 0,
  CLASS_FLOW = 1,
  CLASS_PACKET = 2,
  CLASS_REQUEST = 4,
  CLASS_FROZEN_FLOW = 8,
  CLASS_FROZEN_PACKET = 16,
  CLASS_FROZEN_REQUEST = 32,
  CLASS_DIAL_COUNTER = 64,
  CLASS_BUNDLE = 128,
};

constexpr int CLASS_ANY_FROZEN = CLASS_FROZEN_FLOW | CLASS_FROZEN_PACKET | CLASS_FROZEN_REQUEST;
constexpr int CLASS_ANY_UNFROZEN = CLASS_FLOW | CLASS_PACKET | CLASS_REQUEST;

// A node's directory (closing "/") and the base name of its files.
// `dir` is empty when no directory can be given (a zone other than the own
// zone that no domain lists, or a domain's outbound name that is no plain name).
struct OutboundLocation {
  std::string dir;
  std::string baseName;  // 8 lower-case hexadecimal digits
  bool ok() const { return !dir.empty(); }
};

// Zone directories sit in the outbound parent, laid out as binkd lays out a
// domain: the own zone is the main outbound, the other zones of the own
// domain are "name.zzz" (name: the domain's outbound name). Another domain
// keeps its default zone (the first its zone list names) in the bare
// directory "name" and its other zones in "name.zzz". The own domain is the
// one that lists the own zone or whose outbound name is the main outbound's.
//
// The zone another domain keeps in its bare directory; 0 for the own domain,
// a zone list that starts with "*", an outbound name with a dot, and a zone
// or outbound name an earlier domain has already.
uint16_t domainHomeZone(size_t domain);
// The zone whose directory in the outbound parent has this name (any case),
// or 0 when the layout puts no zone there.
uint16_t zoneOfDirectoryName(std::string_view name);
// The zone of a "name.zzz" directory that the layout no longer reads because
// the zone is its domain's default zone, kept in the bare directory; or 0.
uint16_t formerZoneOfDirectoryName(std::string_view name);

// Existing directories are used under the names they have on disk; missing
// ones are spelled in lower case. `cache` may be null (the directory is read).
OutboundLocation outboundDirFor(const ftn::FtnAddress& address, DirectoryCache* cache = nullptr);
// As outboundDirFor, but a point entry's recorded point directory is used.
OutboundLocation entryDirFor(const NodeEntry& entry, DirectoryCache* cache = nullptr);

// Only the last three characters count, ignoring case.
FileClass classifyOutboundFile(std::string_view name);
// Upper-case flavour letter of a flow file or packet name; F and O answer N.
char flavourOfFile(std::string_view name);
// Writes the letter over the first character of the extension, keeping the
// case the name's extension has (N is written F in a flow name, O in a packet name).
std::string setFlavourInName(std::string_view name, char letter);

// True for the letters a flavour may be given with: N, F, C, H, D, I (any case).
bool isFlavourLetter(char letter);
// Extensions (lower case) of the flavour: "clo", "cut"; N gives "flo", "out".
// Empty for a letter that is no flavour.
std::string flowExtension(char letter);
std::string packetExtension(char letter);
// Frozen and unfrozen extensions of one extension (any case in, same case
// out); the extension itself when it has no such form.
std::string frozenExtension(std::string_view extension);
std::string unfrozenExtension(std::string_view extension);

// Files the mailer keeps beside a node's mail (outbound/mailer_state.h), by
// extension in any case: .bsy, .csy, .try, .hld, and ifcico's .sts.
enum class MailerFile { NONE, BUSY, CALLING, TRIES, HOLD, STATUS };
MailerFile mailerFileOf(std::string_view name);
// The lower-case name of that file for a base name ("01c20010.hld").
std::string mailerFileName(const std::string& baseName, MailerFile kind);

// "%04x%04x" of net and node, "%08x" of a point.
std::string nodeBaseName(uint16_t net, uint16_t node);
std::string pointBaseName(uint16_t point);
std::string pointDirName(uint16_t net, uint16_t node);  // "%04x%04x.pnt"
// Name shape base "." extension with an 8-digit hexadecimal base.
bool hasOutboundShape(std::string_view name);
std::string extensionOf(std::string_view name);  // after the last ".", or ""
std::string baseOf(std::string_view name);       // before the last "."

// Names (as on disk) of the node's regular files whose base name is the
// node's and whose class is not 0, in directory order. No limit on their
// number. A symlink, pipe or device under such a name is logged and left out.
std::vector<std::string> listNodeFiles(const ftn::FtnAddress& address, DirectoryCache* cache = nullptr);
std::vector<std::string> listNodeFiles(const NodeEntry& entry, DirectoryCache* cache = nullptr);

}  // namespace talmir::outbound
