// binkd's log for the tests: lines as binkd writes them, the real log of
// thirty-odd sessions kept under tests/fixtures/binkd, and the "done" lines'
// own totals to check records against.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace talmir::testing {

inline std::string binkdLine(uint32_t pid, const std::string& text,
                             const std::string& stamp = "17 Dec 00:02:01", char mark = '+') {
  return std::string(1, mark) + " " + stamp + " [" + std::to_string(pid) + "] " + text + "\n";
}

inline std::string binkdFixture(const std::string& name = "binkd-1.1a-session-log.txt") {
  return std::string(TALMIR_SOURCE_DIR) + "/tests/fixtures/binkd/" + name;
}

// What binkd's "done (to|from ADDR, OK|failed, S/R: s/r (sb/rb bytes))" says of a session.
struct DoneTotals {
  std::string stamp;  // of the done line
  uint32_t pid = 0;
  bool outgoing = false;
  std::string address;
  bool ok = false;
  unsigned sent = 0, received = 0;
  uint64_t bytesSent = 0, bytesReceived = 0;
};

inline std::vector<DoneTotals> doneLinesOf(const std::string& text) {
  static const std::regex done(
      R"(^. (.{15}) \[(\d+)\] done \((to|from) ([^@,]+)@[^,]*, (\w+), S/R: (\d+)/(\d+) \((\d+)/(\d+) bytes\)\)$)");
  std::vector<DoneTotals> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, done)) continue;
    out.push_back({m[1], static_cast<uint32_t>(std::stoul(m[2])), m[3] == "to", m[4], m[5] == "OK",
                   static_cast<unsigned>(std::stoul(m[6])), static_cast<unsigned>(std::stoul(m[7])),
                   std::stoull(m[8]), std::stoull(m[9])});
  }
  return out;
}

inline std::vector<DoneTotals> doneLines(const std::string& log) { return doneLinesOf(readFile(log)); }

}  // namespace talmir::testing

#include "binkd/log_import.h"
#include "history/history_file.h"

namespace talmir::testing {

// A log, a history file and the position beside it in a fresh directory.
struct ImportPlace {
  TempDir dir;
  binkd::ImportSetup setup;

  ImportPlace() {
    setup.logPath = dir / "binkd.log";
    setup.historyPath = dir / "TALMIR.HIS";
    setup.lineNumbers = {1, 2, 3, 4};
    setup.now = platform::localDateTime();
  }
  binkd::ImportReport import(binkd::ImportRun& run) { return binkd::importBinkdLog(run, setup); }
  binkd::ImportReport import() {
    binkd::ImportRun run;
    return import(run);
  }
  std::vector<history::SessionRecord> records() const {
    history::HistoryContents contents;
    std::vector<history::SessionRecord> out;
    if (history::readHistoryFile(setup.historyPath, contents) != history::HISTORY_OK) return out;
    for (size_t i = 0; i < contents.count; ++i) out.push_back(contents.record(i));
    return out;
  }
};

// A record in one line, for failures that can be read.
inline std::string describe(const history::SessionRecord& r) {
  char text[200];
  std::snprintf(
      text, sizeof text, "%s %s %u:%u/%u.%u flags %02x line %u sent %u/%u %u/%u rcvd %u/%u %u/%u %s",
      r.timeStamp.c_str(), r.duration.c_str(), r.address.zone, r.address.net, r.address.node, r.address.point,
      r.flags, r.lineNumber, r.mailSent, r.filesSent, r.mailBytesSent, r.fileBytesSent, r.mailReceived,
      r.filesReceived, r.mailBytesReceived, r.fileBytesReceived, std::to_string(r.yearAndWeekday).c_str());
  return text;
}

}  // namespace talmir::testing

namespace talmir::history {
inline void PrintTo(const SessionRecord& record, std::ostream* out) { *out << testing::describe(record); }

}  // namespace talmir::history
