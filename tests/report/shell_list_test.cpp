// talmir LIST on outbounds built here: the real binary's JSON read by
// Python, field by field against the node list the full screen draws.
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "core/app_state.h"
#include "outbound/node_entry.h"
#include "outbound/outbound_state.h"
#include "outbound/scanner.h"
#include "outbound/status_text.h"
#include "report/shell_fixture.h"
#include "views/node_row.h"

namespace talmir::testing {
namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The binkd .try: calls that got through, calls that failed, the reason.
std::string tryBytes(uint16_t ok, uint16_t bad, const std::string& reason) {
  std::string bytes = {char(ok & 0xFF), char(ok >> 8), char(bad & 0xFF), char(bad >> 8), char(reason.size())};
  return bytes + reason;
}

class ShellListTest : public ShellTest {
 protected:
  // Four nodes in two zones and a point, with every kind of state.
  void buildOutbound() {
    // 2:450/16: crash and hold mail, a request of two files, a frozen packet,
    // and a busy flag of a process that runs (this test).
    writeFile(root / "attached.zip", std::string(500, 'z'));
    writeFile(out + "01c20010.clo", "^" + (root / "attached.zip") + "\r\n");
    writeFile(out + "01c20010.hut", std::string(1000, 'p'));
    writeFile(out + "01c20010.req", "FILES\r\nNODELIST !secret\r\n\r\n");
    writeFile(out + "01c20010.hux", std::string(10, 'f'));
    writeFile(out + "01c20010.bsy", std::to_string(getpid()) + "\n");
    // 2:1/2: normal mail binkd holds after failed calls.
    writeFile(out + "00010002.out", std::string(60, 'n'));
    writeFile(out + "00010002.try", tryBytes(1, 3, "connection refused"));
    writeFile(out + "00010002.hld", std::to_string(time(nullptr) + 3600) + "\n");
    // 2:450/16.3: a point's crash packet.
    writeFile(out + "01c20010.pnt/00000003.cut", std::string(70, 'c'));
    // 1:100/1: direct mail three days old in the zone directory.
    writeFile(root / "out.001/00640001.dlo", "");
    fs::last_write_time(root / "out.001/00640001.dlo",
                        fs::file_time_type::clock::now() - std::chrono::hours(72));
  }

  // The node list as the full screen builds it (sizes, counters and all).
  void scanAsTheScreenDoes() {
    core::appState.batchMode = false;
    core::appState.verbose = true;
    outbound::scanOutbound();
    core::appState.verbose = false;
  }

  const outbound::NodeEntry* entryOf(const std::string& address) {
    for (const auto& e : outbound::nodes)
      if (ftn::formatAddress(outbound::addressOf(e)) == address) return &e;
    return nullptr;
  }
};

TEST_F(ShellListTest, JsonMatchesTheFullScreenListFieldByField) {
  buildOutbound();
  RunResult r = run({"LIST", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto objects = jsonObjects(r.out);
  scanAsTheScreenDoes();
  ASSERT_EQ(objects.size(), outbound::nodes.size());
  std::vector<std::string> order;
  for (auto& o : objects) {
    std::string address = o["address"].substr(1, o["address"].size() - 2);
    order.push_back(address);
    const outbound::NodeEntry* e = entryOf(address);
    ASSERT_NE(e, nullptr) << address;
    EXPECT_EQ(o["files"], std::to_string(e->fileCount)) << address;
    EXPECT_EQ(o["bytes"], std::to_string(e->totalSize)) << address;
    EXPECT_EQ(o["tries"], std::to_string(e->tries)) << address;
    EXPECT_EQ(o["status"], quoted(outbound::statusText(e->status))) << address;
    // The status column of the row the screen draws.
    size_t index = static_cast<size_t>(e - outbound::nodes.data());
    std::string row = views::formatNodeRow(outbound::nodes, index, views::RowFormat{});
    EXPECT_EQ(row.substr(80 - 15, 12), outbound::statusText(e->status)) << address;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"1:100/1", "2:1/2", "2:450/16", "2:450/16.3"}));
}

TEST_F(ShellListTest, JsonGivesTheMailersStateAndWhatOnlyTheListingCounts) {
  buildOutbound();
  RunResult r = run({"LIST", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::map<std::string, std::map<std::string, std::string>> by;
  for (auto& o : jsonObjects(r.out)) by[o["address"]] = o;
  auto& crash = by[quoted("2:450/16")];
  EXPECT_EQ(crash["domain"], quoted("fidonet"));
  EXPECT_EQ(crash["flavours"], quoted("CH"));
  EXPECT_EQ(crash["files"], "3");  // the attached file, the packet, the request list
  EXPECT_EQ(crash["bytes"], std::to_string(500 + 1000 + 27));
  EXPECT_EQ(crash["busy"], "true");
  EXPECT_EQ(crash["busy_pid"], std::to_string(getpid()));
  EXPECT_EQ(crash["frozen"], "1");
  EXPECT_EQ(crash["requests"], "2");
  EXPECT_EQ(crash["hold_until"], "null");
  EXPECT_EQ(crash["last_reason"], "null");

  auto& held = by[quoted("2:1/2")];
  EXPECT_EQ(held["busy"], "false");
  EXPECT_EQ(held["busy_pid"], "null");
  EXPECT_EQ(held["tries"], "3");
  EXPECT_EQ(held["calls_ok"], "1");
  EXPECT_EQ(held["last_reason"], quoted("connection refused"));
  EXPECT_NE(held["hold_until"], "null");
  EXPECT_EQ(held["hold_until"].substr(11, 1), "T");  // "yyyy-mm-ddThh:mm:ss+hh:mm"

  auto& old = by[quoted("1:100/1")];
  EXPECT_EQ(old["flavours"], quoted("D"));
  long age = std::stol(old["age_seconds"]);
  EXPECT_GE(age, 72 * 3600);
  EXPECT_LT(age, 72 * 3600 + 600);
  EXPECT_EQ(by[quoted("2:450/16.3")]["point"], "3");
}

TEST_F(ShellListTest, PatternsChooseNodesAndTheTextHasOneLineEach) {
  buildOutbound();
  RunResult r = run({"list", "2:450/*", "1:*/*"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto lines = splitLines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;  // a header and three nodes
  EXPECT_NE(lines[1].find("1:100/1 "), std::string::npos);
  EXPECT_NE(lines[1].find("3d00h"), std::string::npos);
  EXPECT_NE(lines[2].find("2:450/16 "), std::string::npos);
  EXPECT_NE(lines[2].find("busy pid " + std::to_string(getpid())), std::string::npos);
  EXPECT_NE(lines[3].find("2:450/16.3"), std::string::npos);
}

// Every name and write time of a tree, to see that nothing changed.
std::vector<std::string> treeOf(const std::string& dir) {
  std::vector<std::string> entries;
  for (auto& e : fs::recursive_directory_iterator(dir))
    entries.push_back(e.path().string() + " " +
                      std::to_string(fs::last_write_time(e.path()).time_since_epoch().count()));
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST_F(ShellListTest, ChangesNothingAndTakesNoFlag) {
  buildOutbound();
  // What a killed TALMIR left: an empty point directory (KeepClean removes
  // those) and a stale TALMIR busy flag that any changing run removes.
  fs::create_directories(out + "01c20011.pnt");
  writeFile(out + "01c20011.bsy", "999999999 TALMIR x\n");
  writeConfig("KeepClean on\n");
  auto before = treeOf(root / "out");
  RunResult r = run({"LIST"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(treeOf(root / "out"), before);
}

TEST_F(ShellListTest, AnEmptyOutboundListsNothingAndSucceeds) {
  RunResult json = run({"LIST", "--json"});
  EXPECT_EQ(json.exitCode, 0);
  EXPECT_EQ(json.out, "[]\n");  // stdout holds the listing alone
  EXPECT_TRUE(python("import json,sys\nprint(len(json.load(open(sys.argv[1]))))", json.out) ==
              std::vector<std::string>{"0"});
  RunResult text = run({"LIST"});
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_EQ(text.out, "");
}

TEST_F(ShellListTest, WrongArgumentsAndAMissingConfigurationAreRefused) {
  RunResult option = run({"LIST", "--csv"});
  EXPECT_EQ(option.exitCode, 4);
  EXPECT_NE(option.err.find("unknown option: --csv"), std::string::npos);
  EXPECT_EQ(option.out, "");
  fs::remove(root / "talmir.cfg");
  RunResult missing = run({"LIST"});
  EXPECT_EQ(missing.exitCode, 16);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("configuration file not found"), std::string::npos);
}

}  // namespace
}  // namespace talmir::testing
