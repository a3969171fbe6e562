// The main screen over a large outbound: a rescan with a full redraw of
// 10,000 nodes, and a page down, on the headless console of 132 x 50.
#include <benchmark/benchmark.h>

#include "bench/generated_outbound.h"
#include "core/main_keys.h"
#include "core/main_loop.h"
#include "outbound/scanner.h"
#include "platform/console.h"
#include "ui/window.h"
#include "views/outbound_window.h"

namespace {

using namespace talmir;

constexpr int NODES = 10000;

struct MainScreen {
  bench::GeneratedOutbound outbound{NODES};
  MainScreen() {
    core::appState.autoMode = true;
    std::string error;
    platform::ConsoleOptions options;
    options.backend = platform::ConsoleBackend::Headless;
    options.rows = 50;
    options.cols = 132;
    platform::initConsole(options, error);
    ui::initScreen();
    outbound::scanOutbound();
    views::initOutboundLayout();
    views::drawOutboundFrame();
    core::mainLoop = core::MainLoopState{};
  }
  ~MainScreen() { platform::restoreScreen(); }
};

void BM_RescanAndRedraw(benchmark::State& state) {
  MainScreen screen;
  for (auto _ : state) {
    outbound::scanOutbound();
    core::refreshAfterScan();
  }
  if (core::tables.nodes.size() != NODES) state.SkipWithError("wrong node count");
  state.SetItemsProcessed(state.iterations() * NODES);
}

void BM_PageDown(benchmark::State& state) {
  MainScreen screen;
  core::redrawNodeList();
  for (auto _ : state) {
    core::dispatchKey(0x51);
    if (core::mainLoop.cursor.index == NODES - 1) {
      state.PauseTiming();
      core::mainLoop.cursor = {};
      state.ResumeTiming();
    }
  }
}

BENCHMARK(BM_RescanAndRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDown)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
