// Address and batch-pattern parsing on arbitrary text: whatever is parsed
// formats and parses back to itself; text the strict parser takes is an
// address the lenient one reads alike, and no number is ever wrapped.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ftn/address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talmir::ftn;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t split = text.find('\n');
  std::string_view addressText = text.substr(0, split);
  std::string_view pattern = split == std::string_view::npos ? std::string_view{} : text.substr(split + 1);
  FtnAddress address = parseAddress(addressText, size % 2 == 0);
  if (isValidAddress(address)) {
    FtnAddress again = parseAddress(formatAddress(address), false);
    if (!(again == address)) __builtin_trap();
  }
  (void)addressMatchesPattern(address, pattern);
  if (auto strict = parseAddressText(addressText, size % 2 == 0)) {
    if (!isValidAddress(*strict)) __builtin_trap();
    if (!(parseAddressText(formatAddress(*strict), false) == strict)) __builtin_trap();
    if (!(parseAddress(addressText, size % 2 == 0) == *strict)) __builtin_trap();
  }
  return 0;
}
