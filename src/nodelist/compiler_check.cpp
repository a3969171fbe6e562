// Whether a list is whole: a copy cut short by a full disk or a broken
// transfer would otherwise replace a good index and lose every node after the cut.
#include <array>
#include <string>

#include "nodelist/compiler.h"

namespace talmir::nodelist {

namespace {

constexpr uint16_t POLYNOMIAL = 0x1021;

std::array<uint16_t, 256> crcTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    uint16_t crc = uint16_t(byte << 8);
    for (int bit = 0; bit < 8; ++bit) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ POLYNOMIAL : crc << 1);
    table[byte] = crc;
  }
  return table;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The CRC a first line such as ";A ... Day number 017 : 12345" gives; false
// when it gives none.
bool statedCrc(std::string_view firstLine, unsigned& crc) {
  while (!firstLine.empty() && (firstLine.back() == '\r' || firstLine.back() == ' ')) firstLine.remove_suffix(1);
  if (firstLine.size() < 7 || firstLine[0] != ';') return false;
  const std::string_view digits = firstLine.substr(firstLine.size() - 5);
  for (char c : digits)
    if (!isDigit(c)) return false;
  std::string_view before = firstLine.substr(0, firstLine.size() - 5);
  while (!before.empty() && before.back() == ' ') before.remove_suffix(1);
  if (before.empty() || before.back() != ':') return false;
  crc = unsigned(std::stoul(std::string(digits)));
  return true;
}

std::string fiveDigits(unsigned value) {
  std::string text = std::to_string(value);
  return std::string(5 - std::min<size_t>(5, text.size()), '0') + text;
}

}  // namespace

uint16_t nodelistCrc(std::string_view bytes) {
  static const std::array<uint16_t, 256> table = crcTable();
  uint16_t crc = 0;
  for (unsigned char c : bytes) crc = uint16_t((crc << 8) ^ table[((crc >> 8) ^ c) & 0xFF]);
  return crc;
}

std::string listTextFault(std::string_view text) {
  const std::string_view body = listBody(text);
  if (!body.empty() && body.back() != '\n') return "its last line has no line end: the list is cut short";
  const size_t firstEnd = body.find('\n');
  unsigned stated = 0;
  if (firstEnd == std::string_view::npos || !statedCrc(body.substr(0, firstEnd), stated)) return std::string();
  const unsigned actual = nodelistCrc(body.substr(firstEnd + 1));
  if (actual == stated) return std::string();
  return "its first line gives the CRC " + fiveDigits(stated) + " but its text has " + fiveDigits(actual) +
         ": the list is damaged or cut short";
}

}  // namespace talmir::nodelist
