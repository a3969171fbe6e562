#include "charset/char_width.h"

#include <algorithm>
#include <iterator>

#include "charset/char_width_tables.h"
#include "charset/utf8.h"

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

namespace {

// The longest start of text within `columns` columns, and its columns.
std::u32string cutColumns(std::u32string_view text, int columns, int& used) {
  used = 0;
  size_t end = 0;
  for (; end < text.size(); ++end) {
    int width = charColumns(text[end]);
    if (used + width > columns) break;
    used += width;
  }
  return std::u32string(text.substr(0, end));
}

}  // namespace

std::u32string fitColumns(std::u32string_view text, int columns) {
  int used = 0;
  std::u32string out = cutColumns(text, columns, used);
  if (used < columns) out.append(static_cast<size_t>(columns - used), U' ');
  return out;
}

std::string fitUtf8(std::string_view text, int columns) { return encodeUtf8(fitColumns(decodeUtf8(text), columns)); }

std::string shortenUtf8Path(std::string_view path, int columns) {
  const std::u32string text = decodeUtf8(path);
  if (columns < 17 || textColumns(text) <= columns) return std::string(path);
  int used = 0;
  const std::u32string head = cutColumns(text, columns - 17, used);
  size_t tailStart = text.size();
  int tailColumns = 0;
  while (tailStart > 0 && tailColumns + charColumns(text[tailStart - 1]) <= 13)
    tailColumns += charColumns(text[--tailStart]);
  return encodeUtf8(head) + "..." + encodeUtf8(std::u32string_view(text).substr(tailStart));
}

}  // namespace talmir::charset
