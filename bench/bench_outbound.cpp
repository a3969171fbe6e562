// The outbound scan and a change of every node's mail to normal (the batch
// command CHANGE * N) over generated outbounds of 1,000, 4,000 and 16,000
// nodes: three files each, a hundred of them points, a tenth each in two zone
// directories. The time per node must not grow with the outbound's size.
#include <benchmark/benchmark.h>

#include "bench/generated_outbound.h"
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

BENCHMARK(BM_ScanOutbound)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeEveryNodeToNormal)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
