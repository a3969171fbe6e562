// The binary layout of the nodelist index, shared by the reader and by
// talmir-nlc, which writes it. Little-endian; every offset counts from the
// start of the index file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace talmir::nodelist {

constexpr size_t HEADER_SIZE = 75;  // bytes 0..50 and 57..58 are not read by the lookup of addresses
constexpr size_t HDR_FILE_COUNT = 51;
constexpr size_t HDR_FILE_TABLE = 53;
constexpr size_t HDR_STRING_BASE = 59;
constexpr size_t HDR_ZONE_COUNT = 63;
constexpr size_t HDR_ZONE_TABLE = 65;
constexpr size_t HDR_BOSS_COUNT = 69;
constexpr size_t HDR_BOSS_TABLE = 71;

// What talmir-nlc keeps in the bytes no other reader reads: its mark, where
// its user list lies inside the index, and which list texts the index holds
// itself (file table entries naming the index). Everything a lookup needs is
// then one file, replaced by one rename.
constexpr size_t HDR_MARK = 0;
constexpr char INDEX_MARK[] = "TALMIRNL";  // 8 bytes, no terminator kept
constexpr size_t INDEX_MARK_SIZE = 8;
constexpr size_t HDR_USERLIST_OFFSET = 8;
constexpr size_t HDR_USERLIST_SIZE = 12;
constexpr size_t HDR_OWN_TEXTS = 16;  // bit i: the text of file i is in the index

// File table entry: bytes 6..7 are the name's offset from the string base.
constexpr size_t FILE_ENTRY_SIZE = 8;
constexpr size_t FILE_ENTRY_NAME = 6;
constexpr size_t FILE_NAME_MAX = 255;

// Zone and net table entries: number (2), 6 not read, count (2), offset (4).
// Boss entries: zone, net, node (2 each), 6 not read, count (2), offset (4).
constexpr size_t ZONE_ENTRY_SIZE = 14;
constexpr size_t NET_ENTRY_SIZE = 14;
constexpr size_t BRANCH_COUNT = 8;  // of a zone or net entry
constexpr size_t BRANCH_TABLE = 10;
constexpr size_t BOSS_ENTRY_SIZE = 18;
constexpr size_t BOSS_COUNT = 12;
constexpr size_t BOSS_TABLE = 14;
// Node and point table entries: number (2), 2 not read, locator (4).
constexpr size_t LEAF_ENTRY_SIZE = 8;
constexpr size_t LEAF_LOCATOR = 4;

// A locator: the file table index in the top 8 bits, the line's byte offset
// in that nodelist file in the low 24.
constexpr uint32_t LOCATOR_OFFSET_MASK = 0x00FFFFFF;
constexpr uint32_t LOCATOR_OFFSET_LIMIT = 0x01000000;
constexpr uint32_t makeLocator(unsigned fileIndex, uint32_t offset) {
  return (uint32_t(fileIndex & 0xFF) << 24) | (offset & LOCATOR_OFFSET_MASK);
}
constexpr unsigned locatorFile(uint32_t locator) { return locator >> 24; }
constexpr uint32_t locatorOffset(uint32_t locator) { return locator & LOCATOR_OFFSET_MASK; }

// Longest nodelist line read at a locator.
constexpr size_t NODELIST_LINE_MAX = 255;

inline uint16_t getU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t getU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void putU16(std::string& out, size_t at, uint16_t v) {
  out[at] = char(v & 0xFF);
  out[at + 1] = char(v >> 8);
}
inline void putU32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace talmir::nodelist
