// One destination with pending mail in the node list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ftn/address.h"

namespace talmir::outbound {

constexpr const char* STATUS_EMPTY = "------------";
constexpr size_t STATUS_LENGTH = 12;
constexpr size_t FILE_NAME_MAX = 12;
constexpr size_t POINT_DIR_NAME_MAX = 12;

// Status positions; 6, 8 and 10 stay "-". Positions 2 and 4 show the
// mailer's state, which the flavour changes keep.
constexpr size_t STATUS_POS_OTHER = 0;  // F frozen, $ odd counter, or an unknown flavour letter
constexpr size_t STATUS_POS_NORMAL = 1;
constexpr size_t STATUS_POS_BUSY = 2;  // B: a busy flag (.bsy, .csy) now
constexpr size_t STATUS_POS_CRASH = 3;
constexpr size_t STATUS_POS_HELD = 4;  // W: the mailer holds its calls (.hld) until a time to come
constexpr size_t STATUS_POS_HOLD = 5;
constexpr size_t STATUS_POS_DIRECT = 7;
constexpr size_t STATUS_POS_IMMEDIATE = 9;
constexpr size_t STATUS_POS_REQUEST = 11;
constexpr char STATUS_BUSY = 'B';
constexpr char STATUS_HELD = 'W';

struct NodeEntry {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;
  std::string status = STATUS_EMPTY;  // 12 characters
  uint16_t form = ftn::FORM_3D;
  uint16_t fileCount = 0;
  std::string fileName;      // first file found, as on disk, up to 12
  std::string pointDirName;  // point directory as on disk; empty for a node
  uint16_t date = 0;         // day bits 0-4, month 5-8, year-1980 9-15; 0 until shown
  uint32_t totalSize = 0;
  uint16_t tries = 0;  // no-connect count from the node's $$0 file, else the mailer's failed calls (.try)
  uint16_t marked = 0;
};

// Destinations with pending mail, rebuilt by every outbound scan; owned by the main thread.
extern std::vector<NodeEntry> nodes;

inline ftn::FtnAddress addressOf(const NodeEntry& entry) {
  return ftn::FtnAddress{entry.zone, entry.net, entry.node, entry.point, entry.form};
}

}  // namespace talmir::outbound
