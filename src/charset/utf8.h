// UTF-8, the encoding of the terminal and of names on disk.
#pragma once

#include <string>
#include <string_view>

namespace talmir::charset {

inline constexpr char32_t kReplacement = 0xFFFD;

// Lossy: every byte of a sequence that is not valid UTF-8 (stray or missing
// continuation bytes, overlong forms, surrogates, beyond U+10FFFF) becomes one
// U+FFFD, so each input byte is accounted for.
std::u32string decodeUtf8(std::string_view bytes);

// Code points that UTF-8 cannot carry (surrogates, beyond U+10FFFF) are
// written as U+FFFD.
void appendUtf8(std::string& out, char32_t cp);
std::string encodeUtf8(std::u32string_view text);

// The length of the valid sequence at the start of `bytes` and its code
// point, or 0 when it is not one (also when `bytes` is empty).
int utf8SequenceAt(std::string_view bytes, char32_t& cp);

}  // namespace talmir::charset
