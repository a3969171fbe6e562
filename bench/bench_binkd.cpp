// binkd's log into the history: a log of some 25 MB (the real log of
// thirty-odd sessions, over and over) read whole by BINKDLOG, against only
// reading its lines. The import must keep up with any log a cron job meets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "binkd/log_import.h"
#include "binkd/log_reader.h"
#include "platform/clock.h"
#include "platform/file_handle.h"

namespace {

using namespace talmir;
namespace fs = std::filesystem;

constexpr int COPIES = 128;

struct BigLog {
  std::string dir;
  std::string path;
  uint64_t bytes = 0;
  BigLog() {
    char pattern[] = "/tmp/talmir-bench-XXXXXX";
    dir = mkdtemp(pattern);
    path = dir + "/binkd.log";
    std::ifstream in(std::string(TALMIR_SOURCE_DIR) + "/tests/fixtures/binkd/binkd-1.1a-session-log.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::ofstream out(path);
    for (int i = 0; i < COPIES; ++i) out << text.str();
    bytes = text.str().size() * COPIES;
  }
  ~BigLog() { fs::remove_all(dir); }
};

BigLog& bigLog() {
  static BigLog log;
  return log;
}

void BM_ImportWholeLog(benchmark::State& state) {
  BigLog& log = bigLog();
  binkd::ImportSetup setup{log.path, log.dir + "/TALMIR.HIS", {1, 2, 3, 4}, platform::localDateTime()};
  size_t recorded = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(setup.historyPath);
    fs::remove(log.dir + "/TALMIR.BLP");
    state.ResumeTiming();
    binkd::ImportRun run;
    recorded = binkd::importBinkdLog(run, setup).recorded;
  }
  state.counters["sessions"] = static_cast<double>(recorded);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(log.bytes));
}
BENCHMARK(BM_ImportWholeLog)->Unit(benchmark::kMillisecond);

void BM_OnlyReadItsLines(benchmark::State& state) {
  BigLog& log = bigLog();
  platform::FileHandle file;
  platform::openFile(file, log.path, platform::OpenMode::READ);
  size_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    binkd::readLogLines(file, 0, log.bytes, true, [&](std::string_view, uint64_t) { ++lines; });
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(log.bytes));
}
BENCHMARK(BM_OnlyReadItsLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
