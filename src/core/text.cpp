#include "core/text.h"

#include <cctype>
#include <cstdio>

namespace talmir::core {

long readNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    value = value * 10 + (text[i++] - '0');
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;  // saturate instead of overflowing
  }
  return negative ? -value : value;
}

static uint16_t readU16(std::string_view text) { return static_cast<uint16_t>(readNumber(text)); }

bool numberListContains(const char* list, uint16_t value) {
  if (!list) return false;
  std::string_view all(list);
  all = all.substr(0, 255);
  if (!all.empty() && all[0] == '*') return true;
  size_t start = 0;
  while (start <= all.size()) {
    size_t comma = all.find(',', start);
    std::string_view item = all.substr(start, comma == std::string_view::npos ? all.npos : comma - start);
    if (!item.empty()) {
      size_t dash = item.find('-');
      if (dash != std::string_view::npos) {
        uint16_t lower = readU16(item);
        uint16_t upper = readU16(item.substr(dash + 1));
        if (lower <= value && value <= upper) return true;
      } else if (readU16(item) == value) {
        return true;
      }
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return false;
}

bool containsPattern(std::string_view text, std::string_view pattern, bool caseSensitive) {
  for (size_t start = 0; start < text.size(); ++start) {
    size_t k = 0;
    for (; k < pattern.size(); ++k) {
      if (start + k >= text.size()) break;
      char p = pattern[k], t = text[start + k];
      if (p == '?') continue;
      if (p == t) continue;
      if (!caseSensitive &&
          std::toupper(static_cast<unsigned char>(p)) == std::toupper(static_cast<unsigned char>(t)))
        continue;
      break;
    }
    if (k == pattern.size()) return true;
  }
  return false;
}

bool numberMatchesPattern(unsigned number, std::string_view pattern) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%u", number);
  std::string_view text(digits);
  size_t star = pattern.find('*');
  if (star == std::string_view::npos) return static_cast<unsigned>(readU16(pattern)) == number;
  if (pattern == "*") return true;
  if (star == pattern.size() - 1) return text.substr(0, star) == pattern.substr(0, star);
  if (star == 0) return containsPattern(text, pattern.substr(1), true);
  return false;
}

void shortenPath(std::string& text, int width) {
  if (width < 17 || static_cast<int>(text.size()) <= width) return;
  text = text.substr(0, width - 17) + "..." + text.substr(text.size() - 13);
}

std::string cutText(std::string_view text, size_t maxLength) {
  return std::string(text.substr(0, maxLength));
}

std::string shellQuote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string toLower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string toUpper(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string visibleText(std::string_view text) {
  std::string shown(text);
  for (char& ch : shown) {
    auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F) ch = '?';
  }
  return shown;
}

}  // namespace talmir::core
