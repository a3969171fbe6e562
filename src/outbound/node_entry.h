// One destination with pending mail in the node list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ftn/address.h"

namespace talmir::outbound {

constexpr size_t FILE_NAME_MAX = 12;
constexpr size_t POINT_DIR_NAME_MAX = 12;

enum class Flavour : uint8_t { NORMAL, CRASH, HOLD, DIRECT, IMMEDIATE };

// What else a node's files say, beside its flavours: the last of these that
// a file gave.
enum class OtherMark : uint8_t {
  NONE,
  FROZEN,           // a frozen flow file or packet
  ODD_COUNTER,      // a dial counter the mailer does not write
  UNKNOWN_FLAVOUR,  // a flow file or packet of a flavour letter nobody knows
};

// The node's mail by kind, and the mailer's state of it. The flavours and the
// request come from its files and change with them; busy and held are the
// mailer's and stay when the flavours change.
struct NodeStatus {
  uint8_t flavours = 0;  // a flavourBit for each flavour of mail waiting
  bool request = false;  // a file request waits
  OtherMark other = OtherMark::NONE;
  char unknownFlavour = 0;  // the letter, with OtherMark::UNKNOWN_FLAVOUR
  bool busy = false;        // a busy flag (.bsy, .csy) now
  bool held = false;        // the mailer holds its calls (.hld) until a time to come
  bool operator==(const NodeStatus&) const = default;
};

inline uint8_t flavourBit(Flavour f) { return static_cast<uint8_t>(1u << static_cast<unsigned>(f)); }
inline bool hasFlavour(const NodeStatus& s, Flavour f) { return (s.flavours & flavourBit(f)) != 0; }
inline void addFlavour(NodeStatus& s, Flavour f) {
  s.flavours = static_cast<uint8_t>(s.flavours | flavourBit(f));
}

// A day of the calendar, local time.
struct CalendarDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  bool operator==(const CalendarDate&) const = default;
};

struct NodeEntry {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;
  NodeStatus status;
  uint16_t form = ftn::FORM_3D;
  uint16_t fileCount = 0;
  // 0: the zone's directory as the layout finds it; n: the zone's directory
  // doubled in case that holds this entry's files (outboundState.zoneDirSpellings).
  uint16_t zoneDir = 0;
  std::string fileName;                  // first file found, as on disk, up to 12
  std::string pointDirName;              // point directory as on disk; empty for a node
  std::optional<CalendarDate> fileDate;  // of the first file's last change; read when its row is shown
  uint32_t totalSize = 0;
  uint16_t tries = 0;  // no-connect count from the node's $$0 file, else the mailer's failed calls (.try)
  uint16_t marked = 0;
  int64_t oldest = 0;  // write time of the oldest mail file, when sizes are read; 0 otherwise
};

// Destinations with pending mail, rebuilt by every outbound scan; owned by the main thread.
extern std::vector<NodeEntry> nodes;

inline ftn::FtnAddress addressOf(const NodeEntry& entry) {
  return ftn::FtnAddress{entry.zone, entry.net, entry.node, entry.point, entry.form};
}

}  // namespace talmir::outbound
