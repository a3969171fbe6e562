#include "charset/char_width.h"

#include <algorithm>
#include <iterator>

#include "charset/char_width_tables.h"

namespace talmir::charset {
namespace {

template <size_t N>
bool inTable(const detail::CodeRange (&table)[N], char32_t cp) {
  if (cp < table[0].first || cp > table[N - 1].last) return false;
  auto it = std::upper_bound(std::begin(table), std::end(table), cp,
                             [](char32_t value, const detail::CodeRange& r) { return value < r.first; });
  return it != std::begin(table) && cp <= std::prev(it)->last;
}

}  // namespace

int charColumns(char32_t cp) {
  if (cp < 0x300) return 1;  // the common case: no table to search
  if (inTable(detail::kZeroWidth, cp)) return 0;
  if (inTable(detail::kWide, cp)) return 2;
  return 1;
}

int textColumns(std::u32string_view text) {
  int columns = 0;
  for (char32_t cp : text) columns += charColumns(cp);
  return columns;
}

}  // namespace talmir::charset
