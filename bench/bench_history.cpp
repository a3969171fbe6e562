// The history of 100,000 sessions: read and its list rows built, against
// cat of the same file; and HCUT to half of it, against cp of the file. The
// programs run in the same process's timing loop, started directly (no shell).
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

struct HistoryOnDisk {
  std::string dir;
  std::string path;
  std::string bytes;
  HistoryOnDisk() {
    char pattern[] = "/tmp/talmir-bench-history-XXXXXX";
    dir = ::mkdtemp(pattern);
    path = dir + "/TALMIR.HIS";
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
  void restore() const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

const HistoryOnDisk& history() {
  static HistoryOnDisk h;
  return h;
}

// Runs the program with its output thrown away and waits for it.
void run(std::vector<std::string> args, benchmark::State& state) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int status = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
      ::waitpid(pid, &status, 0) != pid || status != 0)
    state.SkipWithError("the program failed");
  posix_spawn_file_actions_destroy(&actions);
}

void BM_HistoryReadAndListRows(benchmark::State& state) {
  const HistoryOnDisk& h = history();
  for (auto _ : state) {
    auto view = std::make_unique<history::HistoryView>();
    history::readHistoryFile(h.path, view->contents);
    if (!history::buildListRows(*view, 'a', std::nullopt) || view->rows.size() != history::MAX_HISTORY_ROWS)
      state.SkipWithError("wrong rows");
    benchmark::DoNotOptimize(view->rows.data());
    state.PauseTiming();  // letting go of the list is not part of showing it
    view.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.bytes.size()));
}

void BM_CatOfTheHistory(benchmark::State& state) {
  const HistoryOnDisk& h = history();
  for (auto _ : state) run({"cat", h.path}, state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.bytes.size()));
}

void BM_HistoryCutToHalf(benchmark::State& state) {
  const HistoryOnDisk& h = history();
  for (auto _ : state) {
    state.PauseTiming();
    h.restore();
    state.ResumeTiming();
    history::CutResult result = history::cutHistoryFile(h.path, history::CUT_BY_SESSIONS, SESSIONS / 2, 0);
    if (!result.cut || result.kept != SESSIONS / 2) state.SkipWithError("not cut");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.bytes.size()));
}

void BM_CpOfTheHistory(benchmark::State& state) {
  const HistoryOnDisk& h = history();
  for (auto _ : state) run({"cp", h.path, h.dir + "/copy"}, state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.bytes.size()));
}

BENCHMARK(BM_HistoryReadAndListRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CatOfTheHistory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HistoryCutToHalf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpOfTheHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
