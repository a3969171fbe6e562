// The main screen over a large outbound: a rescan with a full redraw of
// 10,000 nodes, and a page down, on the headless console of 132 x 50.
#include <benchmark/benchmark.h>

#include "app/main_keys.h"
#include "app/main_loop.h"
#include "bench/generated_outbound.h"
#include "outbound/scanner.h"
#include "terminal/console.h"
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
    app::mainLoop = app::MainLoopState{};
  }
  ~MainScreen() { platform::restoreScreen(); }
};

void BM_RescanAndRedraw(benchmark::State& state) {
  MainScreen screen;
  for (auto _ : state) {
    outbound::scanOutbound();
    app::refreshAfterScan();
  }
  if (outbound::nodes.size() != NODES) state.SkipWithError("wrong node count");
  state.SetItemsProcessed(state.iterations() * NODES);
}

void BM_PageDown(benchmark::State& state) {
  MainScreen screen;
  app::redrawNodeList();
  for (auto _ : state) {
    app::dispatchKey(0x51);
    if (app::mainLoop.cursor.index == NODES - 1) {
      state.PauseTiming();
      app::mainLoop.cursor = {};
      state.ResumeTiming();
    }
  }
}

BENCHMARK(BM_RescanAndRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDown)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
