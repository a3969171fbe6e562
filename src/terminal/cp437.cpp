#include "terminal/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace talmir::platform {
namespace {

constexpr std::array<char16_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Bytes 80-AF as the ASCII letters they decorate.
constexpr char kAccentBase[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>";

using ReverseEntry = std::pair<char32_t, uint8_t>;

std::array<ReverseEntry, 256 + 2> buildReverse() {
  std::array<ReverseEntry, 256 + 2> table{};
  for (int i = 0; i < 256; ++i) table[i] = {kGlyphs[i], static_cast<uint8_t>(i)};
  table[0] = {0x2400, 0};  // keeps the blank's own entry unique
  // Letters that look the same as a code page glyph.
  table[256] = {0x03B2, 0xE1};  // beta as sharp s
  table[257] = {0x03BC, 0xE6};  // micro sign as mu
  std::sort(table.begin(), table.end());
  return table;
}

}  // namespace

char32_t cp437ToUnicode(uint8_t ch) { return kGlyphs[ch]; }

std::optional<uint8_t> unicodeToCp437(char32_t cp) {
  if (cp < 0x20) return static_cast<uint8_t>(cp);
  if (cp < 0x7F) return static_cast<uint8_t>(cp);
  static const auto reverse = buildReverse();
  auto it = std::lower_bound(reverse.begin(), reverse.end(), ReverseEntry{cp, 0});
  if (it == reverse.end() || it->first != cp) return std::nullopt;
  return it->second;
}

char cp437AsciiFallback(uint8_t ch) {
  // Bytes that share one stand-in (0x00 is handled first).
  static constexpr std::pair<const char*, char> kStandIns[] = {
      {"\xFF", ' '},         {"\x10\x1A\xF2", '>'}, {"\x11\x1B\xF3", '<'},
      {"\x18\x1E\x7F", '^'}, {"\x19\x1F", 'v'},     {"\x12\xB3\xBA", '|'},
      {"\x1D\xC4", '-'},     {"\xCD\xF0", '='},     {"\xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF\xFE", '#'},
      {"\xF8\x09", 'o'},     {"\xF9\xFA\x07", '.'}, {"\xF1", '+'},
      {"\xF6", '/'},         {"\xF7", '~'},         {"\xE1", 's'},
  };
  if (ch == 0) return ' ';
  if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
  if (ch >= 0x80 && ch < 0xB0) return kAccentBase[ch - 0x80];
  for (const auto& [bytes, standIn] : kStandIns)
    for (const char* p = bytes; *p != '\0'; ++p)
      if (static_cast<uint8_t>(*p) == ch) return standIn;
  if (ch > 0xB3 && ch < 0xDB) return '+';  // the remaining frame pieces
  return '?';
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char c : bytes) appendUtf8(out, cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

std::string utf8ToCp437(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<uint8_t>(text[i]);
    int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    char32_t cp = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : lead & 0x1F;
    if (extra == 0) cp = lead;
    bool valid = extra >= 0 && i + extra < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      auto next = static_cast<uint8_t>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!valid) {
      out += '?';
      ++i;
      continue;
    }
    auto mapped = unicodeToCp437(cp);
    out += mapped ? static_cast<char>(*mapped) : '?';
    i += extra + 1;
  }
  return out;
}

}  // namespace talmir::platform
