// The index reader on arbitrary index and nodelist bytes: whatever the
// offsets, counts and locators say (and where the header puts a user list),
// nothing is read outside its buffer and every lookup ends.
//
// Input: zone, net, node, point (16 bits each, little-endian), the index's
// length (32 bits), the index, then the nodelist.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "nodelist/index_format.h"
#include "nodelist/index_reader.h"
#include "nodelist/node_line.h"
#include "nodelist/userlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talmir;
  using namespace talmir::nodelist;
  if (size < 12) return 0;
  ftn::FtnAddress address{getU16(data), getU16(data + 2), getU16(data + 4), getU16(data + 6), ftn::FORM_3D};
  if (address.point != 0) address.form = ftn::FORM_4D;
  const size_t indexSize = std::min<size_t>(getU32(data + 8), size - 12);
  const std::string_view index(reinterpret_cast<const char*>(data + 12), indexSize);
  const std::string_view nodelist(reinterpret_cast<const char*>(data + 12 + indexSize),
                                  size - 12 - indexSize);
  // The user list an index of talmir-nlc says it holds: read within the index, whatever it says.
  const ByteSource whole = memorySource(index);
  OwnPartsFound own;
  if (readOwnParts(whole, own) && own.marked)
    scanUserlist(rangeSource(whole, own.userlistOffset, own.userlistSize), "a", 64,
                 [](std::string_view sysop, std::string_view address) {
                   if (sysop.size() > 64 || address.size() > 64) __builtin_trap();
                   return true;
                 });
  IndexHit hit;
  if (!findInIndex(whole, address, hit)) return 0;
  std::string name, line;
  (void)nodelistFileName(memorySource(index), locatorFile(hit.locator), name);
  if (name.size() > FILE_NAME_MAX) __builtin_trap();
  if (!readLineAt(memorySource(nodelist), locatorOffset(hit.locator), line)) return 0;
  if (line.size() > NODELIST_LINE_MAX || line.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  NodeInfo info;
  fillFromLine(line, hit.shown, info);
  if (info.addressText.size() > NODE_ADDRESS_MAX || info.nodeFlags.size() > 78 || info.sysop.size() > 28)
    __builtin_trap();
  return 0;
}
