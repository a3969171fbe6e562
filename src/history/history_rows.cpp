#include "history/history_rows.h"

#include <cstdio>

namespace talmir::history {

namespace {

constexpr uint64_t BYTES_SHOWN_MAX = 999999;

struct Amount {
  unsigned long long value;
  char unit;
};

Amount shownBytes(uint64_t bytes) {
  if (bytes > BYTES_SHOWN_MAX) return {bytes / 1024, 'K'};
  return {bytes, ' '};
}

}  // namespace

bool passesFilter(uint16_t flags, uint16_t lineNumber, char direction, std::optional<uint16_t> line) {
  if (direction == 'i' && !(flags & SESSION_FLAG_INCOMING)) return false;
  if (direction == 'o' && !(flags & SESSION_FLAG_OUTGOING)) return false;
  return !line || *line == lineNumber;
}

std::string formatHistoryRow(const SessionRecord& r) {
  char address[40];
  const ftn::FtnAddress& a = r.address;
  std::snprintf(address, sizeof address, "%u:%u/%u.%-4u", a.zone, a.net, a.node, a.point);
  Amount sent = shownBytes(uint64_t{r.mailBytesSent} + r.fileBytesSent);
  Amount received = shownBytes(uint64_t{r.mailBytesReceived} + r.fileBytesReceived);
  char text[160];
  int n = std::snprintf(text, sizeof text, "%c%c%3s %15s %20s %6u %6s  %6llu %c  %6llu %c",
                        r.flags & SESSION_FLAG_FAILED ? '-' : ' ', r.flags & SESSION_FLAG_SECURE ? '*' : ' ',
                        r.flags & SESSION_FLAG_INCOMING ? "IN" : "OUT", r.timeStamp.c_str(), address, r.speed,
                        r.duration.c_str(), sent.value, sent.unit, received.value, received.unit);
  return std::string(text, std::min<size_t>(static_cast<size_t>(n), sizeof text - 1));
}

std::vector<HistoryRow> buildHistoryRows(const HistoryContents& contents, char direction,
                                         std::optional<uint16_t> line) {
  std::vector<HistoryRow> rows;
  for (size_t i = 0; i < contents.count; ++i) {
    const char* raw = contents.rawRecord(i);
    if (!passesFilter(recordFlags(raw), recordLineNumber(raw), direction, line)) continue;
    rows.push_back(HistoryRow{formatHistoryRow(decodeRecord(raw)), static_cast<uint32_t>(i)});
  }
  return rows;
}

}  // namespace talmir::history
