// The history file's bytes: a 28-byte header, then one 84-byte record per
// session, little-endian, in the order the sessions ended.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "history/session_record.h"

namespace talmir::history {

constexpr const char* HISTORY_FILE_NAME = "TALMIR.HIS";
constexpr const char* HISTORY_TEMP_NAME = "TALMIR.H$$";

constexpr size_t HISTORY_HEADER_BYTES = 28;
constexpr size_t SESSION_RECORD_BYTES = 84;
constexpr size_t REVISION_TEXT_BYTES = 20;

struct HistoryHeader {
  std::array<char, REVISION_TEXT_BYTES> revisionText{};  // kept as found
  uint32_t incomingCount = 0;                            // records without SESSION_FLAG_OUTGOING
  uint32_t outgoingCount = 0;                            // records with it

  uint64_t total() const { return uint64_t{incomingCount} + outgoingCount; }
};

// The header of a new file: "HREV:  1. 0.pre1" and both counts 0.
HistoryHeader newHistoryHeader();

void encodeHeader(const HistoryHeader& header, char* out);  // HISTORY_HEADER_BYTES
HistoryHeader decodeHeader(const char* in);

// Texts longer than their fields are cut; every field not in the record is zero.
void encodeRecord(const SessionRecord& record, char* out);  // SESSION_RECORD_BYTES
// A text field without its closing zero is read up to its last byte but one,
// as if that byte were the zero.
SessionRecord decodeRecord(const char* in);

// What a list row shows of a record, read straight from its bytes: the
// texts point into them (cut as decodeRecord cuts them).
struct RecordGlance {
  ftn::FtnAddress address;
  uint64_t bytesSent = 0;      // mail and files
  uint64_t bytesReceived = 0;  // mail and files
  std::string_view duration;
  std::string_view timeStamp;
  uint16_t flags = 0;
  uint32_t speed = 0;
  uint16_t yearAndWeekday = 0;
};
RecordGlance glanceAtRecord(const char* in);
RecordGlance glanceAtRecord(const SessionRecord& record);

// Only the flags and the line number, for filtering without the texts.
uint16_t recordFlags(const char* in);
uint16_t recordLineNumber(const char* in);
uint16_t recordYearAndWeekday(const char* in);
ftn::FtnAddress recordAddress(const char* in);

// The year limited to 12 bits and the day of the week (0 = Sunday) above it.
uint16_t packYearAndWeekday(int year, int weekday);
inline int yearOf(uint16_t yearAndWeekday) { return yearAndWeekday & 0x0FFF; }
inline int weekdayOf(uint16_t yearAndWeekday) { return yearAndWeekday >> 12; }

}  // namespace talmir::history
