#include "history/history_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace talmir::history {

namespace {

constexpr size_t DURATION_OFFSET = 40;
constexpr size_t DURATION_BYTES = 8;
constexpr size_t TIME_STAMP_OFFSET = 48;
constexpr size_t TIME_STAMP_BYTES = 16;

uint16_t get16(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t get32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

void put16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}

void put32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string_view getText(const char* p, size_t fieldBytes) {
  return std::string_view(p, strnlen(p, fieldBytes - 1));
}

void putText(char* p, const std::string& text, size_t fieldBytes) {
  std::memcpy(p, text.data(), std::min(text.size(), fieldBytes - 1));
}

}  // namespace

HistoryHeader newHistoryHeader() {
  HistoryHeader header;
  char text[REVISION_TEXT_BYTES + 8];
  std::snprintf(text, sizeof text, "HREV: %2d.%2d.%s", 1, 0, "pre1");
  std::memcpy(header.revisionText.data(), text, std::strlen(text));
  return header;
}

void encodeHeader(const HistoryHeader& header, char* out) {
  std::memcpy(out, header.revisionText.data(), REVISION_TEXT_BYTES);
  put32(out + 20, header.incomingCount);
  put32(out + 24, header.outgoingCount);
}

HistoryHeader decodeHeader(const char* in) {
  HistoryHeader header;
  std::memcpy(header.revisionText.data(), in, REVISION_TEXT_BYTES);
  header.incomingCount = get32(in + 20);
  header.outgoingCount = get32(in + 24);
  return header;
}

void encodeRecord(const SessionRecord& r, char* out) {
  std::memset(out, 0, SESSION_RECORD_BYTES);
  const ftn::FtnAddress& a = r.address;
  uint16_t words[] = {a.zone,         a.net,           a.node,     a.point,    a.form,
                      r.mailReceived, r.filesReceived, r.mailSent, r.filesSent};
  for (size_t i = 0; i < std::size(words); ++i) put16(out + 2 * i, words[i]);
  put32(out + 24, r.mailBytesSent);
  put32(out + 28, r.mailBytesReceived);
  put32(out + 32, r.fileBytesSent);
  put32(out + 36, r.fileBytesReceived);
  putText(out + DURATION_OFFSET, r.duration, DURATION_BYTES);
  putText(out + TIME_STAMP_OFFSET, r.timeStamp, TIME_STAMP_BYTES);
  put16(out + 64, r.yearAndWeekday);
  put16(out + 66, r.flags);
  put16(out + 68, r.lineNumber);
  put32(out + 72, r.speed);
  put16(out + 76, r.countryCode);
  put16(out + 78, r.areaCode);
}

SessionRecord decodeRecord(const char* in) {
  SessionRecord r;
  r.address = {get16(in), get16(in + 2), get16(in + 4), get16(in + 6), get16(in + 8)};
  r.mailReceived = get16(in + 10);
  r.filesReceived = get16(in + 12);
  r.mailSent = get16(in + 14);
  r.filesSent = get16(in + 16);
  r.mailBytesSent = get32(in + 24);
  r.mailBytesReceived = get32(in + 28);
  r.fileBytesSent = get32(in + 32);
  r.fileBytesReceived = get32(in + 36);
  r.duration = std::string(getText(in + DURATION_OFFSET, DURATION_BYTES));
  r.timeStamp = std::string(getText(in + TIME_STAMP_OFFSET, TIME_STAMP_BYTES));
  r.yearAndWeekday = get16(in + 64);
  r.flags = get16(in + 66);
  r.lineNumber = get16(in + 68);
  r.speed = get32(in + 72);
  r.countryCode = get16(in + 76);
  r.areaCode = get16(in + 78);
  return r;
}

RecordGlance glanceAtRecord(const char* in) {
  RecordGlance g;
  g.address = {get16(in), get16(in + 2), get16(in + 4), get16(in + 6), get16(in + 8)};
  g.bytesSent = uint64_t{get32(in + 24)} + get32(in + 32);
  g.bytesReceived = uint64_t{get32(in + 28)} + get32(in + 36);
  g.duration = getText(in + DURATION_OFFSET, DURATION_BYTES);
  g.timeStamp = getText(in + TIME_STAMP_OFFSET, TIME_STAMP_BYTES);
  g.flags = get16(in + 66);
  g.speed = get32(in + 72);
  g.yearAndWeekday = get16(in + 64);
  return g;
}

RecordGlance glanceAtRecord(const SessionRecord& r) {
  RecordGlance g;
  g.address = r.address;
  g.bytesSent = uint64_t{r.mailBytesSent} + r.fileBytesSent;
  g.bytesReceived = uint64_t{r.mailBytesReceived} + r.fileBytesReceived;
  g.duration = std::string_view(r.duration).substr(0, SESSION_DURATION_MAX);
  g.timeStamp = std::string_view(r.timeStamp).substr(0, SESSION_TIME_STAMP_MAX);
  g.flags = r.flags;
  g.speed = r.speed;
  g.yearAndWeekday = r.yearAndWeekday;
  return g;
}

uint16_t recordFlags(const char* in) { return get16(in + 66); }
uint16_t recordLineNumber(const char* in) { return get16(in + 68); }
uint16_t recordYearAndWeekday(const char* in) { return get16(in + 64); }
ftn::FtnAddress recordAddress(const char* in) {
  return {get16(in), get16(in + 2), get16(in + 4), get16(in + 6), get16(in + 8)};
}

uint16_t packYearAndWeekday(int year, int weekday) {
  return static_cast<uint16_t>((year & 0x0FFF) | (weekday & 0x0F) << 12);
}

}  // namespace talmir::history
