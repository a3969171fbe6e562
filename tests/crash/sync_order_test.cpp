// A power cut keeps the renames a run made and may lose the data it did not
// sync: every writer must sync what a rename makes visible before the
// rename, and the directory after it. Each outbound operation and each
// writer that replaces a whole file runs with its calls traced
// (TALMIR_CRASH_TRACE), and the order is checked (sync_order.h).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "outbound_inventory.h"
#include "config/settings.h"
#include "history/history_writer.h"
#include "packets/packet_file.h"
#include "packets/packet_index.h"
#include "packets/packet_rewrite.h"
#include "platform/crash_points.h"
#include "platform/files.h"
#include "scheduler/event_file.h"
#include "support/nodelist_setup.h"
#include "support/packet_bytes.h"
#include "support/test_support.h"
#include "sync_order.h"

namespace talmir::crash_test {
namespace {

using testing::readFile;
using testing::RunResult;
using testing::TempDir;
using testing::writeFile;

std::string describe(const SyncOrder& order) {
  std::string text;
  for (const auto& problem : order.problems) text += "\n  " + problem;
  return text;
}

struct TracedRun {
  const char* name;
  std::vector<std::string> command;
  bool commits;  // makes new content visible (else it only renames or removes)
};

void PrintTo(const TracedRun& c, std::ostream* os) { *os << c.name; }

const TracedRun OPERATIONS[] = {
    {"ChangeOneFlavour", {"CHANGE", "H", "C"}, true},
    {"ChangeAllMail", {"CHANGE", "2:450/*", "*", "N"}, true},
    {"Freeze", {"FREEZE", "2:450/*"}, true},
    {"Unfreeze", {"UNFREEZE", "2:450/*"}, true},
    {"ReaddressIntoListedNode", {"READRESS", "2:450/1", "2:450/2"}, true},
    {"ReaddressToNewNode", {"READRESS", "2:450/1", "2:450/9"}, false},
    {"KillAll", {"KILL", "2:450/*", "ALL"}, false},
    {"Poll", {"POLL", "2:450/1", "2:450/5", "2:450/1.2", "C"}, false},  // empty flow files
    {"Request", {"REQUEST", "2:450/1", "NEWFILE", "SECRET_!pw"}, true},
    {"SendToANodeWithMail", {"SEND", "2:450/1", "C", "$ROOT/files/d.txt"}, true},
    {"SendToANewNode", {"SEND", "2:450/7", "H", "$ROOT/files/d.txt"}, true},
};

class OperationSyncOrder : public ::testing::TestWithParam<TracedRun> {};

TEST_P(OperationSyncOrder, WhatARenameMakesVisibleIsOnTheDiskFirst) {
  TempDir dir;
  writeCrashFixture(dir.path);
  std::vector<std::string> command = GetParam().command;
  for (auto& word : command)
    if (word.rfind("$ROOT/", 0) == 0) word = dir.path + word.substr(6);
  RunResult run = testing::runTalmir(command, dir.path, {{"TALMIR_CRASH_TRACE", dir.path + "trace"}});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  SyncOrder order = checkSyncOrder(readFile(dir.path + "trace"));
  EXPECT_TRUE(order.problems.empty()) << describe(order);
  if (GetParam().commits) {
    EXPECT_GT(order.commits, 0) << "nothing new was made visible: the trace is not read";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, OperationSyncOrder, ::testing::ValuesIn(OPERATIONS),
                         [](const auto& info) { return std::string(info.param.name); });

// The checker itself, on small traces: "F" names files by device:inode.
TEST(SyncOrderCheck, FlagsWhatAPowerCutWouldLose) {
  struct Case {
    const char* name;
    std::string trace;
    size_t problems;
  };
  const std::string record = "write\t1:10\t/o/.talmir/a_1.intent\n";
  const std::string aside = "rename\t1:20\t/o/01c20001.hut\t1:2\t/o/.talmir/a_2.old\n";
  const std::string commit = "rename\t1:11\t/o/.talmir/a_3.new\t1:1\t/o/01c20001.cut\n";
  const std::string syncdir = "syncdir\t1:1\t/o\n";
  for (const Case& c : {
           Case{"a source put aside before its record is synced", record + aside, 1},
           Case{"a source put aside after", record + "sync\t1:10\t/o/.talmir/a_1.intent\n" + aside, 0},
           Case{"a source put aside after a sync of its file system",
                record + "syncfs\t1:3\t/o/.talmir\n" + aside, 0},
           Case{"a sync of another file system", record + "syncfs\t2:3\t/elsewhere\n" + aside, 1},
           Case{"a rename within the outbound meanwhile", record + "rename\t1:21\t/o/01c20002.hut\t1:1\t/o/01c20002.cut\n", 0},
           Case{"new content made visible unsynced", "write\t1:11\t/o/.talmir/a_3.new\n" + commit + syncdir, 1},
           Case{"synced, then visible, then its directory",
                "write\t1:11\t/o/.talmir/a_3.new\nsync\t1:11\t/o/.talmir/a_3.new\n" + commit + syncdir, 0},
           Case{"the run ends before the directory is synced",
                "write\t1:11\t/o/.talmir/a_3.new\nsync\t1:11\t/o/.talmir/a_3.new\n" + commit, 1},
       }) {
    EXPECT_EQ(checkSyncOrder(c.trace).problems.size(), c.problems) << c.name << describe(checkSyncOrder(c.trace));
  }
}

// The writers that replace a whole file, run as the sysop runs them.
TEST(WriterSyncOrder, HistoryImportHistoryCutAndNodelistCompilerSyncBeforeTheirRenames) {
  TempDir dir;
  writeFile(dir.path + "TALMIR.CFG", "outbound " + dir.path + "out/\nadress 2:5020/1\nlogfile " + dir.path +
                                         "talmir.log\nBinkleyMode\nhistory yes\nBinkdLog " + TALMIR_SOURCE_DIR +
                                         "/tests/fixtures/binkd/binkd-1.1a-session-log.txt\n");
  std::filesystem::create_directories(dir.path + "out");
  struct Step {
    const char* name;
    std::vector<std::string> command;
  } steps[] = {{"BINKDLOG", {"BINKDLOG"}}, {"HCUT", {"HCUT", "3"}}};
  for (const auto& step : steps) {
    std::string trace = dir.path + step.name + ".trace";
    RunResult run = testing::runTalmir(step.command, dir.path, {{"TALMIR_CRASH_TRACE", trace}});
    ASSERT_EQ(run.exitCode, 0) << step.name << run.out << run.err;
    SyncOrder order = checkSyncOrder(readFile(trace));
    EXPECT_TRUE(order.problems.empty()) << step.name << describe(order);
    EXPECT_GT(order.commits, 0) << step.name << ": nothing new was made visible";
  }
  writeFile(dir.path + "NODELIST.017",
            testing::withListCrc(";A Nodelist for Friday, January 17, 2025 -- Day number 017 : 12345\r\n"
                        "Zone,2,Europe,Brussels,Zed_Smith,32-2-555-0100,33600,CM\r\n"
                        ",1,Plain_Node,Spandau,Karl_Smithson,49-30-201,300,\r\n"));
  RunResult nlc = testing::runProgram(TALMIR_NLC_BINARY, {dir.path + "NODELIST.017", dir.path + "nodelist"},
                                      dir.path, {{"TALMIR_CRASH_TRACE", dir.path + "nlc.trace"}}, 60);
  ASSERT_EQ(nlc.exitCode, 0) << nlc.out << nlc.err;
  SyncOrder order = checkSyncOrder(readFile(dir.path + "nlc.trace"));
  EXPECT_TRUE(order.problems.empty()) << "talmir-nlc" << describe(order);
  EXPECT_GT(order.commits, 0) << "talmir-nlc made nothing visible";
}

// Writers of the interactive program, traced in this process: the trace is
// opened once, at start, and the variable dropped again so that the
// programs the other tests start do not write into it.
const std::string& ownTrace() {
  static const std::string& path = *new std::string([] {
    std::string file = std::filesystem::temp_directory_path() / ("talmir-trace-" + std::to_string(::getpid()));
    ::setenv("TALMIR_CRASH_TRACE", file.c_str(), 1);
    bool on = platform::tracing();
    ::unsetenv("TALMIR_CRASH_TRACE");
    std::atexit([] { std::filesystem::remove(ownTrace()); });
    return on ? file : std::string();
  }());
  return path;
}
const bool TRACE_OPENED_AT_START = !ownTrace().empty();

// What the calls of `work` traced.
template <typename Work>
SyncOrder traced(Work work) {
  size_t before = std::filesystem::exists(ownTrace()) ? std::filesystem::file_size(ownTrace()) : 0;
  work();
  return checkSyncOrder(readFile(ownTrace()).substr(before));
}

TEST(WriterSyncOrder, EventFileMessageDeletionAndARepackedBundleSyncBeforeTheirRenames) {
  ASSERT_TRUE(TRACE_OPENED_AT_START);
  TempDir dir;
  SyncOrder events = traced([&] { EXPECT_TRUE(scheduler::writeEventFile(dir.path + "TALMIR.EVT")); });
  EXPECT_TRUE(events.problems.empty()) << "event file" << describe(events);
  EXPECT_GT(events.commits, 0);

  std::string path = dir.path + "01c20010.cut";
  writeFile(path, testing::packetBytes(testing::numberedMessages(3)));
  SyncOrder deletion = traced([&] {
    packets::OpenPacket packet;
    ASSERT_EQ(packets::openPacket(path, packet), 0);
    packets::PacketIndex index;
    ASSERT_EQ(packets::indexPacket(packets::sourceOf(packet), index), 0);
    EXPECT_EQ(packets::deleteMessages(packet, index, {false, true, false}), packets::REWRITE_DONE);
  });
  EXPECT_TRUE(deletion.problems.empty()) << "message deletion" << describe(deletion);
  EXPECT_GT(deletion.commits, 0);

  // A bundle the archiver made anew (another process wrote it) takes the old one's place.
  writeFile(dir.path + "made.tmp", "PK new bundle");
  writeFile(dir.path + "0000fffe.su0", "PK old bundle");
  SyncOrder repack = traced([&] { EXPECT_TRUE(platform::replaceFile(dir.path + "made.tmp", dir.path + "0000fffe.su0")); });
  EXPECT_TRUE(repack.problems.empty()) << "repacked bundle" << describe(repack);
  EXPECT_GT(repack.commits, 0);
}

// The interactive program records a session the mailer's feed ended: it is
// on the disk when the writer says it is in the file, as the batch import's are.
TEST(WriterSyncOrder, ASessionTheMonitorRecordsIsSyncedWhenItCountsAsWritten) {
  ASSERT_TRUE(TRACE_OPENED_AT_START);
  TempDir dir;
  config::settings.historyPath = dir.path + "talmir.his";
  history::SessionRecord record;
  record.address = {2, 450, 1, 0, ftn::FORM_3D};
  record.timeStamp = "17 Dec 10:00";
  bool written = false;
  SyncOrder order = traced([&] { written = history::appendHistoryRecord(record, 1); });
  config::settings.historyPath.clear();
  EXPECT_TRUE(written);
  EXPECT_EQ(order.writtenInPlace, std::vector<std::string>{dir.path + "talmir.his"});
  EXPECT_TRUE(order.unsyncedAtEnd.empty()) << "history append" << describe(order);
}

}  // namespace
}  // namespace talmir::crash_test
