// The outbound scan and a change of every node's mail to normal (the batch
// command CHANGE * N) over generated outbounds of 1,000, 4,000 and 16,000
// nodes: three files each, a hundred of them points, a tenth each in two zone
// directories. The time per node must not grow with the outbound's size.
// And the join of one large packet into another: its memory must not grow
// with the packet's size (the counter grown_rss_mb).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "bench/generated_outbound.h"
#include "outbound/file_ops.h"
#include "outbound/node_entry.h"
#include "outbound/scanner.h"
#include "outbound/selections.h"

namespace {

using namespace talmir;
using bench::GeneratedOutbound;

void BM_ScanOutbound(benchmark::State& state) {
  int nodes = static_cast<int>(state.range(0));
  GeneratedOutbound outbound(nodes);
  for (auto _ : state) {
    outbound::scanOutbound();
    benchmark::DoNotOptimize(outbound::nodes.data());
  }
  if (static_cast<int>(outbound::nodes.size()) != nodes) state.SkipWithError("wrong node count");
  state.SetItemsProcessed(state.iterations() * nodes);
}

void BM_ChangeEveryNodeToNormal(benchmark::State& state) {
  int nodes = static_cast<int>(state.range(0));
  GeneratedOutbound outbound(nodes);
  outbound::scanOutbound();
  for (auto _ : state) {
    state.PauseTiming();
    outbound::changeFlavourEveryNode('H', '*');  // back to hold, untimed
    state.ResumeTiming();
    int changed = outbound::changeFlavourEveryNode('N', '*');
    if (changed != nodes) state.SkipWithError("not every node changed");
  }
  state.SetItemsProcessed(state.iterations() * nodes);
}

long maxRssKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A whole packet of `bytes` (sparse: its body reads as zeros).
void writeLargePacket(const std::string& path, off_t bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::ftruncate(fd, bytes) != 0) std::abort();
  ::close(fd);
}

void BM_JoinLargePacket(benchmark::State& state) {
  off_t bytes = static_cast<off_t>(state.range(0)) << 20;
  bench::fs::path root =
      bench::fs::temp_directory_path() / ("talmir-bench-join-" + std::to_string(::getpid()));
  bench::fs::create_directories(root);
  std::string target = root / "01c20010.cut", source = root / "01c20010.hut";
  long before = maxRssKb();
  for (auto _ : state) {
    state.PauseTiming();
    bench::writeFile(target, std::string(58, 'T') + "m" + std::string(2, '\0'));
    writeLargePacket(source, bytes);
    state.ResumeTiming();
    if (outbound::moveOrMergeFile(source, target) != outbound::MERGE_JOINED)
      state.SkipWithError("not joined");
  }
  state.counters["grown_rss_mb"] = static_cast<double>(maxRssKb() - before) / 1024.0;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
  bench::fs::remove_all(root);
}

BENCHMARK(BM_ScanOutbound)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeEveryNodeToNormal)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinLargePacket)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
