// Finding a text in the rows of a message, ignoring case.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talmir::packets {

struct TextMatch {
  size_t row = 0;
  size_t at = 0;  // the character it starts at
  bool operator==(const TextMatch&) const = default;
};

// Lower case for ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic; other
// characters are their own.
char32_t foldCase(char32_t c);

// The first place of `needle` after `after` (at or after the start when
// there is none), going on from the first row past the last; nothing for an
// empty needle or when no row holds it.
std::optional<TextMatch> findInRows(const std::vector<std::u32string>& rows, std::u32string_view needle,
                                    std::optional<TextMatch> after);

}  // namespace talmir::packets
