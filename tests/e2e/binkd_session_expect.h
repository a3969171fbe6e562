// The session that the binkd end-to-end tests make: TALMIR on 2:450/16
// polls 2:450/17 with a file attached, and 2:450/17 has a packet on hold
// for it. Its history record is checked at the offsets of the file's layout.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/history_bytes.h"

namespace talmir::testing {

constexpr const char* ATTACHED_TEXT = "attached by TALMIR\n";  // 19 bytes
constexpr size_t HELD_PACKET_BYTES = 120;  // binkd skips a packet of 60 bytes or less as empty

inline void expectPollWithAttachRecorded(const std::string& history) {
  ASSERT_EQ(history.size(), 28u + 84u) << "one record";
  EXPECT_EQ(read32(history, 20), 0u);  // incoming
  EXPECT_EQ(read32(history, 24), 1u);  // outgoing
  const std::string r = history.substr(28);
  EXPECT_EQ(read16(r, 0), 2);
  EXPECT_EQ(read16(r, 2), 450);
  EXPECT_EQ(read16(r, 4), 17);
  EXPECT_EQ(read16(r, 6), 0);
  EXPECT_EQ(read16(r, 10), 1);  // mail received: the held packet
  EXPECT_EQ(read16(r, 12), 0);
  EXPECT_EQ(read16(r, 14), 0);  // the poll itself sends nothing
  EXPECT_EQ(read16(r, 16), 1);  // the attached file
  EXPECT_EQ(read32(r, 24), 0u);
  EXPECT_EQ(read32(r, 28), HELD_PACKET_BYTES);
  EXPECT_EQ(read32(r, 32), std::string(ATTACHED_TEXT).size());
  EXPECT_EQ(read32(r, 36), 0u);
  EXPECT_EQ(read16(r, 66), OUTGOING | COMPLETE | SECURE);
  EXPECT_EQ(read16(r, 68), 1);   // the first line
  EXPECT_EQ(read32(r, 72), 0u);  // a TCP session has no speed
}

}  // namespace talmir::testing
