// The rows of the session list: one text per record that passes the
// direction and line filters, in file order (oldest first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/history_file.h"
#include "history/session_filter.h"
#include "history/session_record.h"

namespace talmir::history {

constexpr const char* HISTORY_LIST_TITLE =
    "Type\xC4\xC4\xC4"
    "Date/Time\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4Node"
    "\xC4\xC4\xC4\xC4\xC4Speed\xC4\xC4\xC4"
    "Dur.\xC4\xC4\xC4\xC4Sent\xC4\xC4\xC4\xC4\xC4Rcvd";

// Where a row's time stamp begins in its text.
constexpr size_t ROW_TIME_STAMP_AT = 6;
// The width of a row whose numbers fit their columns (wider ones are cut on
// the screen): marks, direction, time stamp, address, speed, duration and
// the two byte counts.
constexpr int HISTORY_ROW_WIDTH = 2 + 3 + 1 + 20 + 1 + 16 + 1 + 5 + 1 + 6 + 2 + 8 + 2 + 8;

struct HistoryRow {
  std::string text;
  uint32_t record = 0;  // index into the records read
};

// 'i': incoming sessions only, 'o': outgoing only, anything else: all.
bool passesFilter(uint16_t flags, uint16_t lineNumber, char direction, std::optional<uint16_t> line);

// "-*IN  05 Mar 2026 14:03:22    2:450/16.0    33600  05:30    1024 K    2048  ":
// failed and secure marks, direction, time stamp with the record's year
// after the month, address, speed, duration, bytes sent and received (in K
// above 999,999).
std::string formatHistoryRow(const SessionRecord& record);
std::string formatHistoryRow(const RecordGlance& record);

// The records that pass the filters, in file order; with newestMax only the
// newest that many of them.
std::vector<uint32_t> listedRecords(const HistoryContents& contents, char direction,
                                    std::optional<uint16_t> line, size_t newestMax = SIZE_MAX);
// The same with every test of a session filter (nodes and days too).
std::vector<uint32_t> listedRecords(const HistoryContents& contents, const SessionFilter& filter,
                                    size_t newestMax = SIZE_MAX);

std::vector<HistoryRow> buildHistoryRows(const HistoryContents& contents, char direction,
                                         std::optional<uint16_t> line);

}  // namespace talmir::history
