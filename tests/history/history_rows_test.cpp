#include "history/history_rows.h"

#include <gtest/gtest.h>

#include "support/history_bytes.h"

using namespace talmir;
using namespace talmir::testing;

namespace {

history::HistoryContents contentsOf(const std::vector<SessionBytes>& sessions) {
  history::HistoryContents contents;
  history::parseHistory(historyFileBytes(sessions), contents);
  return contents;
}

}  // namespace

TEST(HistoryRows, RowTextShowsMarksDirectionAndSizes) {
  SessionBytes s;
  s.zone = 2, s.net = 450, s.node = 16, s.point = 3;
  s.flags = OUTGOING | FAILED | SECURE;
  s.mailBytesSent = 1048000, s.fileBytesSent = 576;  // 1,048,576 in all
  s.mailBytesReceived = 999999;
  s.duration = "05:30";
  s.speed = 33600;
  history::HistoryContents contents = contentsOf({s});
  auto rows = history::buildHistoryRows(contents, 'a', std::nullopt);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, "-*OUT 05 Mar 2024 14:03:22    2:450/16.3    33600  05:30    1024 K  999999  ");
  EXPECT_EQ(rows[0].text.substr(history::ROW_TIME_STAMP_AT, 20), "05 Mar 2024 14:03:22");

  s.flags = INCOMING;
  s.mailBytesSent = 0, s.fileBytesSent = 0, s.mailBytesReceived = 0;
  rows = history::buildHistoryRows(contentsOf({s}), 'a', std::nullopt);
  EXPECT_EQ(rows[0].text.substr(0, 6), "   IN ");
  EXPECT_EQ(rows[0].text.substr(rows[0].text.size() - 18), "     0         0  ");
}

TEST(HistoryRows, FiltersByDirectionAndLine) {
  auto session = [](uint16_t flags, uint16_t line) {
    SessionBytes s;
    s.flags = flags;
    s.lineNumber = line;
    return s;
  };
  history::HistoryContents contents =
      contentsOf({session(OUTGOING, 1), session(INCOMING, 2), session(OUTGOING, 2), session(0, 2)});
  auto indexes = [&](char direction, std::optional<uint16_t> line) {
    std::vector<uint32_t> records;
    for (const auto& row : history::buildHistoryRows(contents, direction, line))
      records.push_back(row.record);
    return records;
  };
  EXPECT_EQ(indexes('a', std::nullopt), (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(indexes('i', std::nullopt), (std::vector<uint32_t>{1}));
  EXPECT_EQ(indexes('o', std::nullopt), (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(indexes('x', uint16_t{2}), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(indexes('o', uint16_t{2}), (std::vector<uint32_t>{2}));
  EXPECT_TRUE(indexes('i', uint16_t{1}).empty());
}
