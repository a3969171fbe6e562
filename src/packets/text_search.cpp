#include "packets/text_search.h"

#include <algorithm>

namespace talmir::packets {

namespace {

// Where the folded needle starts in the row at or after `from`.
size_t findFolded(std::u32string_view row, std::u32string_view needle, size_t from) {
  if (needle.size() > row.size()) return std::u32string_view::npos;
  for (size_t i = from; i + needle.size() <= row.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && foldCase(row[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::u32string_view::npos;
}

}  // namespace

char32_t foldCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c < 0xC0) return c;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F))
    return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c == 0x178) return 0xFF;
  if (c >= 0x490 && c <= 0x4BF) return c | 1;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // Pairs: even upper, odd lower, except in 0x139-0x148 and 0x179-0x17E
    // where the upper case is odd.
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    bool upper = oddUpper ? (c & 1) : !(c & 1);
    return upper ? c + 1 : c;
  }
  return c;
}

std::optional<TextMatch> findInRows(const std::vector<std::u32string>& rows, std::u32string_view needle,
                                    std::optional<TextMatch> after) {
  if (needle.empty() || rows.empty()) return std::nullopt;
  std::u32string folded(needle);
  std::transform(folded.begin(), folded.end(), folded.begin(), foldCase);
  const size_t startRow = after ? std::min(after->row, rows.size() - 1) : 0;
  size_t from = after ? after->at + 1 : 0;
  // Every row once from the start row on, round to it again from its start.
  for (size_t n = 0; n <= rows.size(); ++n) {
    const size_t r = (startRow + n) % rows.size();
    size_t at = findFolded(rows[r], folded, from);
    if (at != std::u32string_view::npos) return TextMatch{r, at};
    from = 0;
  }
  return std::nullopt;
}

}  // namespace talmir::packets
