#include "nodelist/index_reader.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "nodelist/index_format.h"

namespace talmir::nodelist {

namespace {

struct Header {
  uint16_t fileCount = 0;
  uint32_t fileTable = 0;
  uint32_t stringBase = 0;
  uint16_t zoneCount = 0;
  uint32_t zoneTable = 0;
  uint16_t bossCount = 0;
  uint32_t bossTable = 0;
};

bool readHeader(const ByteSource& index, Header& h) {
  uint8_t b[HEADER_SIZE];
  if (!readExactly(index, 0, b, sizeof b)) return false;
  h.fileCount = getU16(b + HDR_FILE_COUNT);
  h.fileTable = getU32(b + HDR_FILE_TABLE);
  h.stringBase = getU32(b + HDR_STRING_BASE);
  h.zoneCount = getU16(b + HDR_ZONE_COUNT);
  h.zoneTable = getU32(b + HDR_ZONE_TABLE);
  h.bossCount = getU16(b + HDR_BOSS_COUNT);
  h.bossTable = getU32(b + HDR_BOSS_TABLE);
  return true;
}

using Entry = std::array<uint8_t, BOSS_ENTRY_SIZE>;  // room for the largest entry

// Searches entries 0 .. count of the table (either count convention finds
// every entry) for the first that matches; entries past the end of the file
// are not there to search.
bool searchTable(const ByteSource& index, uint32_t offset, uint16_t count, size_t entrySize,
                 const std::function<bool(const uint8_t*)>& matches, Entry& found) {
  std::vector<uint8_t> table((size_t(count) + 1) * entrySize);
  const size_t whole = index.read(offset, table.data(), table.size()) / entrySize;
  for (size_t i = 0; i < whole; ++i) {
    const uint8_t* entry = table.data() + i * entrySize;
    if (!matches(entry)) continue;
    std::copy(entry, entry + entrySize, found.begin());
    return true;
  }
  return false;
}

bool findNode(const ByteSource& index, const Header& h, const ftn::FtnAddress& a, uint32_t& locator) {
  Entry zone, net, node;
  auto keyIs = [](uint16_t key) { return [key](const uint8_t* e) { return getU16(e) == key; }; };
  if (!searchTable(index, h.zoneTable, h.zoneCount, ZONE_ENTRY_SIZE, keyIs(a.zone), zone)) return false;
  if (!searchTable(index, getU32(&zone[BRANCH_TABLE]), getU16(&zone[BRANCH_COUNT]), NET_ENTRY_SIZE,
                   keyIs(a.net), net))
    return false;
  if (!searchTable(index, getU32(&net[BRANCH_TABLE]), getU16(&net[BRANCH_COUNT]), LEAF_ENTRY_SIZE,
                   keyIs(a.node), node))
    return false;
  locator = getU32(&node[LEAF_LOCATOR]);
  return true;
}

bool findPoint(const ByteSource& index, const Header& h, const ftn::FtnAddress& a, uint32_t& locator) {
  Entry boss, point;
  auto isBoss = [&a](const uint8_t* e) {
    return getU16(e) == a.zone && getU16(e + 2) == a.net && getU16(e + 4) == a.node;
  };
  if (!searchTable(index, h.bossTable, h.bossCount, BOSS_ENTRY_SIZE, isBoss, boss)) return false;
  auto isPoint = [&a](const uint8_t* e) { return getU16(e) == a.point; };
  if (!searchTable(index, getU32(&boss[BOSS_TABLE]), getU16(&boss[BOSS_COUNT]), LEAF_ENTRY_SIZE, isPoint,
                   point))
    return false;
  locator = getU32(&point[LEAF_LOCATOR]);
  return true;
}

bool hasUnsetPart(const ftn::FtnAddress& a) {
  return a.zone == ftn::ADDRESS_UNSET || a.net == ftn::ADDRESS_UNSET || a.node == ftn::ADDRESS_UNSET ||
         (a.form == ftn::FORM_4D && a.point == ftn::ADDRESS_UNSET);
}

}  // namespace

bool findInIndex(const ByteSource& index, const ftn::FtnAddress& address, IndexHit& hit) {
  Header h;
  if (hasUnsetPart(address) || !readHeader(index, h)) return false;
  if (address.form == ftn::FORM_4D && findPoint(index, h, address, hit.locator)) {
    hit.shown = address;
    return true;
  }
  ftn::FtnAddress node{address.zone, address.net, address.node, 0, ftn::FORM_3D};
  if (!findNode(index, h, node, hit.locator)) return false;
  hit.shown = node;
  return true;
}

bool nodelistFileName(const ByteSource& index, unsigned fileIndex, std::string& name) {
  Header h;
  if (!readHeader(index, h) || fileIndex >= h.fileCount) return false;
  uint8_t entry[FILE_ENTRY_SIZE];
  if (!readExactly(index, uint64_t(h.fileTable) + uint64_t(fileIndex) * FILE_ENTRY_SIZE, entry, sizeof entry))
    return false;
  uint8_t text[FILE_NAME_MAX];
  const size_t got = index.read(uint64_t(h.stringBase) + getU16(entry + FILE_ENTRY_NAME), text, sizeof text);
  size_t length = 0;
  while (length < got && text[length] != 0) ++length;
  name.assign(reinterpret_cast<const char*>(text), length);
  return !name.empty();
}

bool readOwnParts(const ByteSource& index, OwnPartsFound& found) {
  uint8_t b[HEADER_SIZE];
  found = OwnPartsFound{};
  if (!readExactly(index, 0, b, sizeof b)) return false;
  found.marked = std::equal(b + HDR_MARK, b + HDR_MARK + INDEX_MARK_SIZE, INDEX_MARK);
  if (!found.marked) return true;
  found.userlistOffset = getU32(b + HDR_USERLIST_OFFSET);
  found.userlistSize = getU32(b + HDR_USERLIST_SIZE);
  found.ownTexts = getU16(b + HDR_OWN_TEXTS);
  return true;
}

bool readLineAt(const ByteSource& nodelist, uint32_t offset, std::string& line) {
  // One byte before the line too: it must end the line before.
  uint8_t text[NODELIST_LINE_MAX + 1];
  const uint64_t from = offset > 0 ? offset - 1 : 0;
  size_t got = nodelist.read(from, text, offset > 0 ? sizeof text : NODELIST_LINE_MAX);
  size_t start = 0;
  if (offset > 0) {
    if (got == 0 || text[0] != '\n') return false;
    start = 1;
  }
  size_t end = start;
  while (end < got && text[end] != '\r' && text[end] != '\n' && text[end] != 0 && text[end] != 0x1A) ++end;
  if (end == start) return false;
  line.assign(reinterpret_cast<const char*>(text + start), end - start);
  return true;
}

}  // namespace talmir::nodelist
