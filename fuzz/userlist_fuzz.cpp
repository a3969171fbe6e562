// The user-list scan on arbitrary bytes and chunk sizes: it ends, and every
// match it reports is one line whose text begins with the name searched.
//
// Input: the chunk size (one byte, 1..256), the name up to a line feed, then
// the user list.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "nodelist/userlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talmir::nodelist;
  if (size < 2) return 0;
  const size_t chunk = size_t(data[0]) + 1;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t lf = rest.find('\n');
  if (lf == std::string_view::npos) return 0;
  const std::string_view name = rest.substr(0, lf), list = rest.substr(lf + 1);
  size_t matches = 0;
  scanUserlist(memorySource(list), name, chunk, [&](std::string_view sysop, std::string_view address) {
    if (sysop.find_first_of(",\n") != std::string_view::npos ||
        address.find_first_of("\r\n") != std::string_view::npos || sysop.size() + address.size() >= chunk)
      __builtin_trap();
    // The name may run on over the comma into the address.
    if (sysop.size() < name.size() && name[sysop.size()] != ',') __builtin_trap();
    for (size_t i = 0; i < name.size() && i < sysop.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(sysop[i])) !=
          std::tolower(static_cast<unsigned char>(name[i])))
        __builtin_trap();
    return ++matches < 50;
  });
  return 0;
}
