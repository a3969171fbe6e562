#include "support/history_bytes.h"

#include <algorithm>
#include <cstring>

namespace talmir::testing {

namespace {

void put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

void put32(std::string& b, size_t at, uint32_t v) {
  put16(b, at, static_cast<uint16_t>(v & 0xFFFF));
  put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

void putText(std::string& b, size_t at, const std::string& text, size_t field) {
  std::memcpy(&b[at], text.data(), std::min(text.size(), field));
}

}  // namespace

std::string historyHeaderBytes(uint32_t incoming, uint32_t outgoing) {
  std::string b(28, '\0');
  std::memcpy(&b[0], "HREV:  1. 0.pre1", 16);
  put32(b, 20, incoming);
  put32(b, 24, outgoing);
  return b;
}

std::string sessionBytes(const SessionBytes& s) {
  std::string b(84, '\0');
  put16(b, 0, s.zone);
  put16(b, 2, s.net);
  put16(b, 4, s.node);
  put16(b, 6, s.point);
  put16(b, 8, s.form);
  put16(b, 10, s.mailReceived);
  put16(b, 12, s.filesReceived);
  put16(b, 14, s.mailSent);
  put16(b, 16, s.filesSent);
  put32(b, 24, s.mailBytesSent);
  put32(b, 28, s.mailBytesReceived);
  put32(b, 32, s.fileBytesSent);
  put32(b, 36, s.fileBytesReceived);
  putText(b, 40, s.duration, 8);
  putText(b, 48, s.timeStamp, 16);
  put16(b, 64, static_cast<uint16_t>(s.year | s.weekday << 12));
  put16(b, 66, s.flags);
  put16(b, 68, s.lineNumber);
  put32(b, 72, s.speed);
  put16(b, 76, s.countryCode);
  put16(b, 78, s.areaCode);
  return b;
}

std::string historyFileBytes(const std::vector<SessionBytes>& sessions) {
  uint32_t in = 0, out = 0;
  std::string records;
  for (const auto& s : sessions) {
    ++(s.flags & OUTGOING ? out : in);
    records += sessionBytes(s);
  }
  return historyHeaderBytes(in, out) + records;
}

uint16_t read16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

uint32_t read32(const std::string& b, size_t at) { return read16(b, at) | uint32_t{read16(b, at + 2)} << 16; }

}  // namespace talmir::testing
