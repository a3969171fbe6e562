// The history of 100,000 sessions: the list opened (the file read, its rows
// listed and the first screen's texts made), against cat of the same file;
// and HCUT to half of it, against cp of the file. The programs run in the
// same process's timing loop, started directly (no shell). Run the pairs
// interleaved, e.g. --benchmark_enable_random_interleaving
// --benchmark_repetitions=10, and compare the medians.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "history/history_cut.h"
#include "history/history_file.h"
#include "history_screens/history_list.h"

extern char** environ;

namespace {

using namespace talmir;

constexpr int SESSIONS = 100000;

constexpr int SCREEN_ROWS = 50;  // the rows a tall terminal shows at once

struct HistoryOnDisk {
  std::string dir;
  std::string path;
  std::string cutPath;  // HCUT's own copy: the others always read all sessions
  std::string bytes;
  HistoryOnDisk() {
    char pattern[] = "/tmp/talmir-bench-history-XXXXXX";
    dir = ::mkdtemp(pattern);
    path = dir + "/TALMIR.HIS";
    cutPath = dir + "/cut/TALMIR.HIS";
    std::filesystem::create_directory(dir + "/cut");
    std::vector<history::SessionRecord> records(SESSIONS);
    for (int i = 0; i < SESSIONS; ++i) {
      history::SessionRecord& r = records[i];
      r.address = {2, static_cast<uint16_t>(450 + i % 7), static_cast<uint16_t>(i % 1000), 0, 1};
      r.mailBytesSent = static_cast<uint32_t>(i * 37);
      r.fileBytesReceived = static_cast<uint32_t>(i) * 4099u;
      r.duration = "03:25";
      char stamp[16];
      std::snprintf(stamp, sizeof stamp, "%02d Mar %02d:%02d:%02d", 1 + i % 28, i % 24, i % 60, i % 59);
      r.timeStamp = stamp;
      r.yearAndWeekday = static_cast<uint16_t>(2024 | (i % 7) << 12);
      r.flags = i % 3 ? history::SESSION_FLAG_OUTGOING : history::SESSION_FLAG_INCOMING;
      r.lineNumber = static_cast<uint16_t>(1 + i % 2);
      r.speed = 33600;
    }
    history::appendSessionRecords(path, records);
    history::HistoryContents contents;
    history::readHistoryFile(path, contents);
    bytes.assign(contents.bytes.get(), contents.size);
  }
  ~HistoryOnDisk() { std::filesystem::remove_all(dir); }
  void restoreCutCopy() const {
    std::FILE* f = std::fopen(cutPath.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

const HistoryOnDisk& history() {
  static HistoryOnDisk h;
  return h;
}

// Runs the program with its output thrown away and waits for it; false
// (and the benchmark skipped) when it failed.
bool run(std::vector<std::string> args, benchmark::State& state) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int status = 0;
  const bool ran = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                  ::waitpid(pid, &status, 0) == pid && status == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!ran) state.SkipWithError("the program failed");
  return ran;
}

// What the screen does to open the list: read, list the rows, and make the
// texts of the rows it shows (the newest), the others waiting until drawn.
void BM_HistoryOpenList(benchmark::State& state) {
  const HistoryOnDisk& h = history();
  for (auto _ : state) {
    auto view = std::make_unique<history::HistoryView>();
    history::readHistoryFile(h.path, view->contents);
    if (!history::buildListRows(*view) || view->rows.size() != history::MAX_HISTORY_ROWS) {
      state.SkipWithError("wrong rows");
      break;  // no timing calls after a skip
    }
    size_t shown = 0;
    for (int row = static_cast<int>(view->rows.size()) - SCREEN_ROWS; row < static_cast<int>(view->rows.size());
         ++row)
      shown += view->rowText(row).size();
    benchmark::DoNotOptimize(shown);
    state.PauseTiming();  // letting go of the list is not part of showing it
    view.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.bytes.size()));
}

void BM_CatOfTheHistory(benchmark::State& state) {
  const HistoryOnDisk& h = history();
  for (auto _ : state)
    if (!run({"cat", h.path}, state)) break;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.bytes.size()));
}

void BM_HistoryCutToHalf(benchmark::State& state) {
  const HistoryOnDisk& h = history();
  for (auto _ : state) {
    state.PauseTiming();
    h.restoreCutCopy();
    state.ResumeTiming();
    history::CutResult result = history::cutHistoryFile(h.cutPath, history::CUT_BY_SESSIONS, SESSIONS / 2, 0);
    if (!result.cut || result.kept != SESSIONS / 2) {
      state.SkipWithError("not cut");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.bytes.size()));
}

void BM_CpOfTheHistory(benchmark::State& state) {
  const HistoryOnDisk& h = history();
  for (auto _ : state)
    if (!run({"cp", h.path, h.dir + "/copy"}, state)) break;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.bytes.size()));
}

BENCHMARK(BM_HistoryOpenList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CatOfTheHistory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HistoryCutToHalf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpOfTheHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
