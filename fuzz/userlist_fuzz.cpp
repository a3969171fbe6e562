// The user-list scan on arbitrary bytes and chunk sizes: it ends, and every
// match it reports is one line whose sysop name, or whose first word (the
// surname), begins with the name searched.
//
// Input: the chunk size (one byte, 1..256), the name up to a line feed, then
// the user list.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "nodelist/userlist.h"

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// Some line of the list has a first word beginning with `name`, then this
// sysop, a comma and this address.
bool surnameLine(std::string_view list, std::string_view name, std::string_view sysop, std::string_view address) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find('\n', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view line = list.substr(start, end - start);
    const size_t blank = line.find(' ');
    if (blank != std::string_view::npos && startsWithIgnoringCase(line, name)) {
      const std::string_view entry = line.substr(blank + 1);
      if (entry.size() > sysop.size() && entry.substr(0, sysop.size()) == sysop && entry[sysop.size()] == ',' &&
          entry.substr(sysop.size() + 1, address.size()) == address)
        return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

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
    bool byName = sysop.size() >= name.size() || name[sysop.size()] == ',';
    for (size_t i = 0; byName && i < name.size() && i < sysop.size(); ++i)
      byName = std::tolower(static_cast<unsigned char>(sysop[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    if (!byName && !surnameLine(list, name, sysop, address)) __builtin_trap();
    return ++matches < 50;
  });
  return 0;
}
