// One mailer session: the live state of a line's session while it runs, and
// the record that the history file keeps of it once it has ended.
#pragma once

#include <cstdint>
#include <string>

#include "ftn/address.h"

namespace talmir::history {

enum SessionFlag : uint16_t {
  SESSION_FLAG_OUTGOING = 0x01,
  SESSION_FLAG_INCOMING = 0x02,
  SESSION_FLAG_COMPLETE = 0x04,
  SESSION_FLAG_FAILED = 0x08,
  SESSION_FLAG_SECURE = 0x10,
};

constexpr size_t SESSION_DURATION_MAX = 7;     // "mm:ss" as the mailer wrote it
constexpr size_t SESSION_TIME_STAMP_MAX = 15;  // "dd Mon hh:mm:ss"

struct SessionRecord {
  ftn::FtnAddress address;
  uint16_t mailReceived = 0;
  uint16_t filesReceived = 0;
  uint16_t mailSent = 0;
  uint16_t filesSent = 0;
  uint32_t mailBytesSent = 0;
  uint32_t mailBytesReceived = 0;
  uint32_t fileBytesSent = 0;
  uint32_t fileBytesReceived = 0;
  std::string duration = "00:00";  // up to SESSION_DURATION_MAX
  std::string timeStamp;           // up to SESSION_TIME_STAMP_MAX
  uint16_t yearAndWeekday = 0;     // bits 0-11 year, 12-15 day of the week (0 Sunday)
  uint16_t flags = 0;              // SessionFlag bits
  uint16_t lineNumber = 0;
  uint32_t speed = 0;
  uint16_t countryCode = 0;
  uint16_t areaCode = 0;

  bool operator==(const SessionRecord&) const = default;
};

}  // namespace talmir::history
