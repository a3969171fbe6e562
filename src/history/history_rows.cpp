#include "history/history_rows.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace talmir::history {

namespace {

constexpr uint64_t BYTES_SHOWN_MAX = 999999;

// A row built with printf's right-aligned fields, without printf's cost:
// the list formats every row of the file. Every field is bounded (texts of
// at most 15 and 7 characters, an address of at most 23, numbers of at most
// 10 digits, a year of 4), so a row stays below 100 characters.
constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

size_t digitCount(uint64_t value) {
  size_t digits = 1;
  for (; value >= 10000; value /= 10000) digits += 4;
  if (value >= 1000) return digits + 3;
  if (value >= 100) return digits + 2;
  return value >= 10 ? digits + 1 : digits;
}

struct RowText {
  char text[128];
  char* end = text;

  RowText() { std::memset(text, ' ', sizeof text); }
  void put(char c) { *end++ = c; }
  void blanks(size_t count) { end += count; }
  void right(std::string_view s, size_t width) {
    if (s.size() < width) end += width - s.size();
    std::memcpy(end, s.data(), s.size());
    end += s.size();
  }
  // Digits written in place from the right, two at a time.
  void number(uint64_t value, size_t width) {
    size_t digits = digitCount(value);
    end += digits < width ? width : digits;
    char* at = end;
    while (value >= 100) {
      at -= 2;
      std::memcpy(at, DIGIT_PAIRS + 2 * (value % 100), 2);
      value /= 100;
    }
    if (value >= 10) {
      at -= 2;
      std::memcpy(at, DIGIT_PAIRS + 2 * value, 2);
    } else {
      *--at = static_cast<char>('0' + value);
    }
  }
  size_t length() const { return static_cast<size_t>(end - text); }
  std::string_view view() const { return std::string_view(text, length()); }
};

// "%u:%u/%u.%-4u"
void putAddress(RowText& row, const ftn::FtnAddress& a) {
  RowText address;
  address.number(a.zone, 0);
  address.put(':');
  address.number(a.net, 0);
  address.put('/');
  address.number(a.node, 0);
  address.put('.');
  size_t before = address.length();
  address.number(a.point, 0);
  if (address.length() - before < 4) address.blanks(4 - (address.length() - before));  // left-aligned
  row.right(address.view(), 16);
}

// "dd Mon yyyy hh:mm:ss": the year after the day and month, so that a row's
// day (its first five characters) stays where the marks look for it.
void putTimeStamp(RowText& row, std::string_view stamp, int year) {
  if (stamp.size() != SESSION_TIME_STAMP_MAX) {
    row.right(stamp, 15);
    row.blanks(5);
    return;
  }
  row.right(stamp.substr(0, 6), 6);
  row.put(' ');
  row.number(static_cast<uint64_t>(year), 4);
  row.right(stamp.substr(6), 9);
}

// Bytes above 999,999 are shown in K.
void putBytes(RowText& row, uint64_t bytes) {
  bool inK = bytes > BYTES_SHOWN_MAX;
  row.number(inK ? bytes / 1024 : bytes, 6);
  row.put(' ');
  row.put(inK ? 'K' : ' ');
}

}  // namespace

bool passesFilter(uint16_t flags, uint16_t lineNumber, char direction, std::optional<uint16_t> line) {
  if (direction == 'i' && !(flags & SESSION_FLAG_INCOMING)) return false;
  if (direction == 'o' && !(flags & SESSION_FLAG_OUTGOING)) return false;
  return !line || *line == lineNumber;
}

std::string formatHistoryRow(const RecordGlance& r) {
  RowText row;
  row.put(r.flags & SESSION_FLAG_FAILED ? '-' : ' ');
  row.put(r.flags & SESSION_FLAG_SECURE ? '*' : ' ');
  row.right(r.flags & SESSION_FLAG_INCOMING ? "IN" : "OUT", 3);
  row.put(' ');
  putTimeStamp(row, r.timeStamp.substr(0, SESSION_TIME_STAMP_MAX), yearOf(r.yearAndWeekday));
  row.put(' ');
  putAddress(row, r.address);
  row.put(' ');
  row.number(r.speed, 5);
  row.put(' ');
  row.right(r.duration.substr(0, SESSION_DURATION_MAX), 6);
  row.blanks(2);
  putBytes(row, r.bytesSent);
  row.blanks(2);
  putBytes(row, r.bytesReceived);
  return std::string(row.view());
}

std::string formatHistoryRow(const SessionRecord& record) { return formatHistoryRow(glanceAtRecord(record)); }

std::vector<uint32_t> listedRecords(const HistoryContents& contents, const SessionFilter& filter,
                                    size_t newestMax) {
  std::vector<uint32_t> passing;
  for (size_t i = 0; i < contents.count; ++i)
    if (sessionPasses(filter, contents.rawRecord(i))) passing.push_back(static_cast<uint32_t>(i));
  if (passing.size() > newestMax)
    passing.erase(passing.begin(), passing.end() - static_cast<ptrdiff_t>(newestMax));
  return passing;
}

std::vector<uint32_t> listedRecords(const HistoryContents& contents, char direction,
                                    std::optional<uint16_t> line, size_t newestMax) {
  SessionFilter filter;
  filter.direction = direction;
  filter.line = line;
  return listedRecords(contents, filter, newestMax);
}

std::vector<HistoryRow> buildHistoryRows(const HistoryContents& contents, char direction,
                                         std::optional<uint16_t> line) {
  std::vector<HistoryRow> rows;
  for (uint32_t record : listedRecords(contents, direction, line))
    rows.push_back(HistoryRow{formatHistoryRow(glanceAtRecord(contents.rawRecord(record))), record});
  return rows;
}

}  // namespace talmir::history
