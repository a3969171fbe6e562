// talmir HISTORY and STATS on history files built here: JSON read by
// Python's json, CSV by its csv, against the list and the statistics
// windows of the full screen; and STATS against binkd's own binkdlogstat on
// a real binkd log.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "config/cost_table.h"
#include "history/history_rows.h"
#include "history_screens/history_list.h"
#include "history_screens/history_view.h"
#include "report/shell_fixture.h"
#include "support/history_bytes.h"

namespace talmir::testing {
namespace {

namespace fs = std::filesystem;

// 100 a started minute on the dialled rate 49-89.
const char* const COST_TABLE =
    "currency EUR\nZone Local a:100,60,0\nTimetable day AAAAAAAAAAAAAAAAAAAAAAAA\nuse Local 0-7:day\n"
    "[Local]\n49-89\n";

SessionBytes session(const char* stamp, uint16_t year, uint16_t flags, uint16_t zone, uint16_t net,
                     uint16_t node, uint16_t point = 0) {
  SessionBytes s;
  s.timeStamp = stamp;
  s.year = year;
  s.flags = flags;
  s.zone = zone, s.net = net, s.node = node, s.point = point;
  s.form = point ? 2 : 1;
  return s;
}

class ShellHistoryTest : public ShellTest {
 protected:
  std::vector<SessionBytes> sessions;

  void SetUp() override {
    ShellTest::SetUp();
    writeFile(root / "costs.tab", COST_TABLE);
    writeConfig("Historypath " + root.path + "\nCostTable " + (root / "costs.tab") + "\n");
    // A call past New Year's Eve: its day is that of its start, its year that of its record.
    SessionBytes late = session("31 Dec 23:50:00", 2025, OUTGOING | COMPLETE | SECURE, 2, 5020, 1);
    late.duration = "05:30";  // 6 minutes started: 600
    late.countryCode = 49, late.areaCode = 89;
    late.mailSent = 2, late.mailBytesSent = 3000, late.filesSent = 1, late.fileBytesSent = 1048576;
    late.mailReceived = 1, late.mailBytesReceived = 200;
    sessions.push_back(late);
    SessionBytes point = session(" 2 Jan 10:00:00", 2026, INCOMING | FAILED, 2, 5020, 1, 5);
    point.lineNumber = 2;
    sessions.push_back(point);
    SessionBytes failed = session("02 Jan 11:00:00", 2026, OUTGOING | FAILED, 1, 250, 2);
    failed.duration = "00:10";
    failed.countryCode = 49, failed.areaCode = 89;  // one started minute: 100
    sessions.push_back(failed);
    SessionBytes in = session("10 Feb 08:15:00", 2026, INCOMING | COMPLETE | SECURE, 2, 5020, 1);
    in.duration = "01:45";
    in.lineNumber = 2;
    in.filesReceived = 3, in.fileBytesReceived = 7000, in.mailReceived = 1, in.mailBytesReceived = 900;
    sessions.push_back(in);
    writeHistory(sessions);
  }

  void writeHistory(const std::vector<SessionBytes>& list, const std::string& tail = "") {
    writeFile(root / "TALMIR.HIS", historyFileBytes(list) + tail);
  }

  // The list and its statistics as the full screen has them, with the same cost table.
  history::HistoryView fullScreenView() {
    config::costTable = {};
    config::readCostTable(root / "costs.tab");
    history::HistoryView view;
    EXPECT_EQ(history::readHistoryFile(root / "TALMIR.HIS", view.contents), history::HISTORY_OK);
    EXPECT_TRUE(history::buildListRows(view));  // every session, as the list opens
    return view;
  }
  void TearDown() override {
    config::costTable = {};
    ShellTest::TearDown();
  }
};

TEST_F(ShellHistoryTest, HistoryJsonHasEverySessionWithItsYearAsTheListShowsIt) {
  RunResult r = run({"HISTORY", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto objects = jsonObjects(r.out);
  history::HistoryView view = fullScreenView();
  ASSERT_EQ(objects.size(), view.rows.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    history::RecordGlance g = history::glanceAtRecord(view.contents.rawRecord(view.rowRecord[i]));
    auto& o = objects[i];
    EXPECT_EQ(std::stoull(o["mail_bytes_sent"]) + std::stoull(o["file_bytes_sent"]), g.bytesSent) << i;
    EXPECT_EQ(std::stoull(o["mail_bytes_received"]) + std::stoull(o["file_bytes_received"]), g.bytesReceived);
    EXPECT_EQ(o["direction"], g.flags & history::SESSION_FLAG_OUTGOING ? "\"out\"" : "\"in\"");
    EXPECT_EQ(o["address"], "\"" + ftn::formatAddress(g.address) + "\"");
  }
  auto& late = objects[0];
  EXPECT_EQ(late["date"], "\"2025-12-31T23:50:00\"");
  EXPECT_EQ(late["result"], "\"ok\"");
  EXPECT_EQ(late["secure"], "true");
  EXPECT_EQ(late["seconds"], "330");
  EXPECT_EQ(late["cost"], "6.0");  // 6.00 read as a number
  EXPECT_EQ(late["currency"], "\"EUR\"");
  EXPECT_EQ(late["line"], "1");
  EXPECT_EQ(objects[1]["date"], "\"2026-01-02T10:00:00\"");
  EXPECT_EQ(objects[1]["address"], "\"2:5020/1.5\"");
  EXPECT_EQ(objects[1]["result"], "\"failed\"");
  EXPECT_EQ(objects[1]["cost"], "0.0");
}

TEST_F(ShellHistoryTest, FiltersTakeTheSessionsAsked) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> dates;  // the sessions' days, in file order
  } cases[] = {
      {{}, {"2025-12-31", "2026-01-02", "2026-01-02", "2026-02-10"}},
      {{"--since", "2026-01-01"}, {"2026-01-02", "2026-01-02", "2026-02-10"}},
      {{"--until=2026-01"}, {"2025-12-31", "2026-01-02", "2026-01-02"}},
      {{"--since", "2026-01-02", "--until", "2026-01-02"}, {"2026-01-02", "2026-01-02"}},
      {{"--in"}, {"2026-01-02", "2026-02-10"}},
      {{"--out", "--node", "2:*/*"}, {"2025-12-31"}},
      // As in every batch command: a node's pattern takes its points, ".0" the node alone.
      {{"--node", "2:5020/1"}, {"2025-12-31", "2026-01-02", "2026-02-10"}},
      {{"--node", "2:5020/1.0"}, {"2025-12-31", "2026-02-10"}},
      {{"--node", "2:5020/1.*"}, {"2026-01-02"}},
      {{"--node", "1:250/2", "--node", "2:5020/1.5"}, {"2026-01-02", "2026-01-02"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"HISTORY", "--csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto dates = python(
        "import csv,sys\nfor row in csv.DictReader(open(sys.argv[1])): print(row['date'][:10])", r.out);
    EXPECT_EQ(dates, c.dates) << ::testing::PrintToString(c.args);
  }
}

TEST_F(ShellHistoryTest, StatsByNodeEqualTheNodeStatisticsWindowAndTheTotalTheMarkedOne) {
  RunResult r = run({"STATS", "--by", "node", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto groups = jsonObjects(r.out);
  history::HistoryView view = fullScreenView();
  struct Group {
    const char* label;
    ftn::FtnAddress address;
  } expected[] = {
      {"1:250/2", {1, 250, 2, 0, 1}}, {"2:5020/1", {2, 5020, 1, 0, 1}}, {"2:5020/1.5", {2, 5020, 1, 5, 2}}};
  ASSERT_EQ(groups.size(), std::size(expected) + 1);
  auto compare = [](std::map<std::string, std::string>& g, const history::SessionTotals& t) {
    EXPECT_EQ(g["sessions"], std::to_string(t.sessions)) << g["group"];
    EXPECT_EQ(std::stoull(g["in_ok"]) + std::stoull(g["in_failed"]), t.incomingCalls) << g["group"];
    EXPECT_EQ(std::stoull(g["out_ok"]) + std::stoull(g["out_failed"]), t.outgoingCalls) << g["group"];
    EXPECT_EQ(g["files_sent"], std::to_string(t.mailSent + t.filesSent)) << g["group"];
    EXPECT_EQ(g["files_received"], std::to_string(t.mailReceived + t.filesReceived)) << g["group"];
    EXPECT_EQ(g["bytes_sent"], std::to_string(t.mailBytesSent + t.fileBytesSent)) << g["group"];
    EXPECT_EQ(g["bytes_received"], std::to_string(t.mailBytesReceived + t.fileBytesReceived)) << g["group"];
    EXPECT_EQ(g["seconds"], std::to_string(t.totalSeconds)) << g["group"];
    EXPECT_EQ(std::stod(g["cost"]) * 100, double(t.totalCost)) << g["group"];
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(groups[i]["group"], "\"" + std::string(expected[i].label) + "\"");
    compare(groups[i], history::nodeTotals(view, expected[i].address));
  }
  for (auto& row : view.rows) row.marked = 1;
  EXPECT_EQ(groups.back()["group"], "\"total\"");
  compare(groups.back(), history::sumMarkedRows(view));
  EXPECT_EQ(groups.back()["cost"], "7.0");
  EXPECT_EQ(groups.back()["in_failed"], "1");
  EXPECT_EQ(groups.back()["out_failed"], "1");
  EXPECT_EQ(groups.back()["cps"], std::to_string((3000 + 1048576 + 200 + 7900) / (330 + 60 + 10 + 105)));
}

TEST_F(ShellHistoryTest, StatsGroupByDayMonthAndLineInOrder) {
  struct Case {
    const char* by;
    std::vector<std::string> rows;  // group,sessions
  } cases[] = {
      {"day", {"2025-12-31,1", "2026-01-02,2", "2026-02-10,1", "total,4"}},
      {"month", {"2025-12,1", "2026-01,2", "2026-02,1", "total,4"}},
      {"line", {"1,2", "2,2", "total,4"}},
  };
  for (const auto& c : cases) {
    RunResult r = run({"STATS", "--csv", "--by", c.by});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(python("import csv,sys\nfor row in csv.DictReader(open(sys.argv[1])): "
                     "print(row['group'] + ',' + row['sessions'])",
                     r.out),
              c.rows)
        << c.by;
  }
}

TEST_F(ShellHistoryTest, ADamagedFileShowsTheWholeRecordsItHas) {
  // The header counts a fifth record of which only half was written.
  std::string bytes = historyFileBytes(sessions);
  bytes[20] = static_cast<char>(bytes[20] + 1);
  writeFile(root / "TALMIR.HIS", bytes + std::string(40, 'x'));
  RunResult r = run({"HISTORY", "--csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(splitLines(r.out).size(), 1 + sessions.size());
  // Records beyond the header's count are not believed.
  bytes = historyFileBytes(sessions);
  bytes[20] = static_cast<char>(bytes[20] - 1);
  writeFile(root / "TALMIR.HIS", bytes);
  r = run({"STATS", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(jsonObjects(r.out).back()["sessions"], std::to_string(sessions.size() - 1));
}

TEST_F(ShellHistoryTest, NoFileIsAnEmptyHistoryAndALockedOneAFileProblem) {
  fs::remove(root / "TALMIR.HIS");
  RunResult none = run({"HISTORY", "--json"});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(none.out, "[]\n");
  EXPECT_NE(none.err.find("no history file found"), std::string::npos);
  writeHistory(sessions);
  int fd = open((root / "TALMIR.HIS").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);  // an append or a cut that never ends
  RunResult locked = run({"STATS"});
  close(fd);
  EXPECT_EQ(locked.exitCode, 7);
  EXPECT_EQ(locked.out, "");
  EXPECT_NE(locked.err.find("cannot read the history file"), std::string::npos);
}

TEST_F(ShellHistoryTest, ArgumentsItDoesNotUnderstandAreRefused) {
  const std::vector<std::string> cases[] = {
      {"STATS", "--by", "week"},
      {"STATS", "--since", "17.12.2026"},
      {"HISTORY", "--since", "2026-13"},
      {"HISTORY", "2:5020/1"},
      {"HISTORY", "--by", "day"},
      {"STATS", "--until"},
      {"STATS", "--since", "2026-02-01", "--until", "2026-01-31"},
  };
  for (const auto& args : cases) {
    RunResult r = run(args);
    EXPECT_EQ(r.exitCode, 4) << ::testing::PrintToString(args);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
}

// binkdlogstat's table: address and its eight counts, and the total row.
std::map<std::string, std::string> binkdlogstatRows(const std::string& text) {
  std::map<std::string, std::string> rows;
  for (const auto& line : splitLines(text)) {
    std::istringstream words(line);
    std::string address;
    words >> address;
    if (address == "Total") address = "total";
    if (address.find(':') == std::string::npos && address != "total") continue;
    std::string counts, word;
    for (int i = 0; i < 8 && words >> word; ++i) counts += (i ? " " : "") + word;
    rows[address] = counts;
  }
  return rows;
}

TEST_F(ShellHistoryTest, StatsByNodeOfAnImportedBinkdLogEqualBinkdlogstat) {
  const std::string log = root / "binkd.log";
  fs::copy_file(std::string(TALMIR_SOURCE_DIR) + "/tests/fixtures/binkd/binkd-1.1a-session-log.txt", log);
  fs::remove(root / "TALMIR.HIS");
  writeConfig("Historypath " + root.path + "\nBinkdLog " + log + "\n");
  ASSERT_EQ(run({"BINKDLOG"}).exitCode, 0);
  RunResult stats = run({"STATS", "--by", "node", "--csv"});
  ASSERT_EQ(stats.exitCode, 0) << stats.err;
  auto ours = python(
      "import csv,sys\n"
      "for r in csv.DictReader(open(sys.argv[1])):\n"
      "  print(r['group'], r['in_ok'], r['in_failed'], r['out_ok'], r['out_failed'],\n"
      "        int(r['bytes_sent']) // 1024, int(r['bytes_received']) // 1024, r['files_sent'], "
      "r['files_received'])\n",
      stats.out);
  RunResult theirs = runProgram("/usr/sbin/binkdlogstat", {log}, root.path, {}, 60);
  ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
  auto expected = binkdlogstatRows(theirs.out);
  ASSERT_GE(expected.size(), 2u) << theirs.out;
  std::map<std::string, std::string> got;
  for (const auto& line : ours) got[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace talmir::testing
