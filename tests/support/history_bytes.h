// History files written byte by byte at the offsets of their layout, apart
// from the code that reads and writes them, so that a slip in that code shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talmir::testing {

struct SessionBytes {
  uint16_t zone = 2, net = 450, node = 1, point = 0, form = 1;
  uint16_t mailReceived = 0, filesReceived = 0, mailSent = 0, filesSent = 0;
  uint32_t mailBytesSent = 0, mailBytesReceived = 0, fileBytesSent = 0, fileBytesReceived = 0;
  std::string duration = "01:00";  // written without limit: 8 bytes leave no closing zero
  std::string timeStamp = "05 Mar 14:03:22";
  uint16_t year = 2024;
  uint16_t weekday = 2;
  uint16_t flags = 0x01 | 0x04;  // outgoing, complete
  uint16_t lineNumber = 1;
  uint32_t speed = 33600;
  uint16_t countryCode = 0, areaCode = 0;
};

constexpr uint16_t OUTGOING = 0x01, INCOMING = 0x02, COMPLETE = 0x04, FAILED = 0x08, SECURE = 0x10;

// "HREV:  1. 0.pre1", NUL bytes up to 20, then the two counts.
std::string historyHeaderBytes(uint32_t incoming, uint32_t outgoing);
// The 84 bytes of one record.
std::string sessionBytes(const SessionBytes& s);
// A header with the counts of the sessions' flags, then the sessions.
std::string historyFileBytes(const std::vector<SessionBytes>& sessions);

uint32_t read32(const std::string& bytes, size_t offset);
uint16_t read16(const std::string& bytes, size_t offset);

}  // namespace talmir::testing
