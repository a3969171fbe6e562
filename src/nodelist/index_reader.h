// Reading the nodelist index: from an address to the locator of its
// nodelist line, from a file-table index to the nodelist file's name, and
// the line itself. An index is outside data: every offset, count and index
// is checked against what the file holds, and a broken one reads as "not found".
#pragma once

#include <cstdint>
#include <string>

#include "ftn/address.h"
#include "nodelist/byte_source.h"

namespace talmir::nodelist {

struct IndexHit {
  uint32_t locator = 0;
  ftn::FtnAddress shown;  // the address the line stands for
};

// A point is looked up through its boss; when the boss or the point is
// missing, the boss's own node is looked up instead. False when not found.
bool findInIndex(const ByteSource& index, const ftn::FtnAddress& address, IndexHit& hit);

// The name of nodelist file `fileIndex` as the index writes it. False when
// the index is beyond the file table or the name cannot be read.
bool nodelistFileName(const ByteSource& index, unsigned fileIndex, std::string& name);

// What an index of talmir-nlc holds besides its tables (index_format.h).
struct OwnPartsFound {
  bool marked = false;  // written by talmir-nlc: the user list is the one below
  uint32_t userlistOffset = 0;
  uint32_t userlistSize = 0;
  unsigned ownTexts = 0;  // bit i: file i's text is in the index itself
};
// False when the header cannot be read; an index of another compiler reads
// as not marked.
bool readOwnParts(const ByteSource& index, OwnPartsFound& found);

// The line that starts at offset, at most NODELIST_LINE_MAX bytes, cut at
// its end. False when nothing is there or the offset is not the start of a
// line (a nodelist changed after the index was made).
bool readLineAt(const ByteSource& nodelist, uint32_t offset, std::string& line);

}  // namespace talmir::nodelist
