// The outbound scan and a change of every node's mail to normal (the batch
// command CHANGE * N) over generated outbounds of 1,000, 4,000 and 16,000
// nodes: three files each, a hundred of them points, a tenth each in two zone
// directories. The time per node must not grow with the outbound's size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/settings.h"
#include "core/app_state.h"
#include "core/tables.h"
#include "outbound/address.h"
#include "outbound/scanner.h"
#include "outbound/selections.h"

namespace {

using namespace talmir;
namespace fs = std::filesystem;

constexpr int POINTS = 100;

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string hex8(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

void writeNodeFiles(const fs::path& dir, const std::string& base) {
  writeFile(dir / (base + ".hlo"), "^/var/spool/files/" + base + ".zip\r\n");
  writeFile(dir / (base + ".hut"), std::string(58, 'H') + std::string(40, 'm') + std::string(2, '\0'));
  writeFile(dir / (base + ".req"), "FILES\r\n");
}

// An outbound of `nodes` destinations under `root`, and the settings that point at it.
void generateOutbound(const fs::path& root, int nodes) {
  fs::remove_all(root);
  fs::path main = root / "out", zone1 = root / "out.001", zone3 = root / "out.003";
  for (const auto& dir : {main, zone1, zone3}) fs::create_directories(dir);
  int inZone = nodes / 10;
  int plain = nodes - POINTS;
  for (int i = 0; i < plain; ++i) {
    unsigned net = 100 + i / 1000, node = i % 1000;
    const fs::path& dir = i < inZone ? zone1 : i < 2 * inZone ? zone3 : main;
    writeNodeFiles(dir, hex8(net << 16 | node));
  }
  for (int p = 0; p < POINTS; ++p) {
    fs::path pointDir = main / (hex8(5000u << 16 | (p / 10)) + ".pnt");
    fs::create_directories(pointDir);
    writeNodeFiles(pointDir, hex8(p % 10 + 1));
  }
  config::settings = config::Settings{};
  config::settings.outboundDir = main.string() + "/";
  core::appState.outboundParent = root.string() + "/";
  core::appState.verbose = false;
  outbound::ownAddress = {2, 450, 1};
  core::tables.domains = {{"fidonet", "out", "nodelist", "1-6"}};
}

struct GeneratedOutbound {
  fs::path root;
  explicit GeneratedOutbound(int nodes) {
    char pattern[] = "/tmp/talmir-bench-XXXXXX";
    root = mkdtemp(pattern);
    generateOutbound(root, nodes);
  }
  ~GeneratedOutbound() { fs::remove_all(root); }
};

void BM_ScanOutbound(benchmark::State& state) {
  int nodes = static_cast<int>(state.range(0));
  GeneratedOutbound outbound(nodes);
  for (auto _ : state) {
    outbound::scanOutbound();
    benchmark::DoNotOptimize(core::tables.nodes.data());
  }
  if (static_cast<int>(core::tables.nodes.size()) != nodes) state.SkipWithError("wrong node count");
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
