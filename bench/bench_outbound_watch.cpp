// Following the outbound's changes against reading it all again, on
// generated outbounds of 1k to 64k destinations:
//
//   BM_FullRescan        CPU of one full scan of the interactive program
//   BM_OneNodeChange     CPU of following one node's file renamed (the names
//                        handed over as the watcher hands them); the counter
//                        "of_rescan_pct" is its share of one full scan
//   BM_ChangeLatency     a file created by another process to the list
//                        updated and drawn, through the real watcher thread
//                        (headless screen); median and worst in the counters
//   BM_FollowChangeAll   the process's CPU (both threads) while it follows a
//                        batch `talmir CHANGE * C` over every node, until the
//                        list shows them all crash; "of_rescan" is its ratio
//                        to one full scan, "updates" how many it made,
//                        "full_scans" how many of them read everything
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <chrono>
#include <map>
#include <vector>

#include "app/main_loop.h"
#include "app/main_screen.h"
#include "app/outbound_watcher.h"
#include "bench/generated_outbound.h"
#include "core/app_state.h"
#include "outbound/live_update.h"
#include "outbound/node_entry.h"
#include "outbound/outbound_state.h"
#include "outbound/scanner.h"
#include "platform/sync.h"
#include "terminal/console.h"
#include "ui/window.h"

using namespace talmir;

namespace {

double threadCpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double mainThreadCpuMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double monotonicMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::map<int, double> fullRescanMs;

void BM_FullRescan(benchmark::State& state) {
  bench::GeneratedOutbound generated(static_cast<int>(state.range(0)));
  core::appState.batchMode = false;
  double cpu = 0;
  for (auto _ : state) {
    double before = threadCpuMs();
    outbound::scanOutbound();
    cpu += threadCpuMs() - before;
    state.SetIterationTime((threadCpuMs() - before) / 1e3);
  }
  fullRescanMs[static_cast<int>(state.range(0))] = cpu / static_cast<double>(state.iterations());
  state.counters["nodes"] = static_cast<double>(outbound::nodes.size());
}

void BM_OneNodeChange(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  bench::GeneratedOutbound generated(nodes);
  core::appState.batchMode = false;
  outbound::scanOutbound();
  const std::string dir = (generated.root / "out").string() + "/";
  // A node in the main outbound: the first fifth are in the other zones.
  const unsigned middle = static_cast<unsigned>(nodes / 2);
  const std::string base = bench::hex8((100u + middle / 1000) << 16 | middle % 1000);
  std::string from = base + ".hut", to = base + ".cut";
  double cpu = 0;
  for (auto _ : state) {
    bench::fs::rename(dir + from, dir + to);
    outbound::OutboundChanges changes;
    changes.names[dir] = {{from, outbound::NameNow::GONE}, {to, outbound::NameNow::FILE}};
    double before = threadCpuMs();
    outbound::applyOutboundChanges(changes);
    double spent = threadCpuMs() - before;
    cpu += spent;
    state.SetIterationTime(spent / 1e3);
    std::swap(from, to);
  }
  double per = cpu / static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = per;
  if (fullRescanMs.count(nodes)) state.counters["of_rescan_pct"] = 100.0 * per / fullRescanMs[nodes];
}

// The headless console with the screen's windows; false (the benchmark
// skipped) when the console cannot start.
bool startHeadlessScreen(benchmark::State& state) {
  std::string error;
  platform::ConsoleOptions options;
  options.backend = platform::ConsoleBackend::Headless;
  if (!platform::initConsole(options, error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  ui::initScreen();
  return true;
}

void BM_ChangeLatency(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  bench::GeneratedOutbound generated(nodes);
  core::appState.batchMode = false;
  core::appState.autoMode = true;
  if (!startHeadlessScreen(state)) return;
  outbound::scanOutbound();
  app::layOutMainScreen();
  platform::EventSemaphore wake;
  app::startOutboundWatcher([&wake] { platform::postEventSem(wake); });
  const std::string dir = (generated.root / "out").string() + "/";
  std::vector<double> latencies;
  int round = 0;
  for (auto _ : state) {
    const uint16_t node = static_cast<uint16_t>(900 + round % 90);
    const std::string name = bench::hex8(7000u << 16 | node) + ".cut";
    const bool create = round / 90 % 2 == 0;
    ++round;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) break;
    pid_t child = fork();
    if (child == 0) {
      double at = monotonicMs();
      if (create)
        bench::writeFile(dir + name, std::string(58, 'C') + std::string(2, '\0'));
      else
        bench::fs::remove(dir + name);
      ssize_t ignored = write(pipeFds[1], &at, sizeof at);
      (void)ignored;
      _exit(0);
    }
    double at = 0;
    ssize_t got = read(pipeFds[0], &at, sizeof at);
    close(pipeFds[0]);
    close(pipeFds[1]);
    waitpid(child, nullptr, 0);
    if (got != sizeof at) break;
    const ftn::FtnAddress address{2, 7000, node, 0, ftn::FORM_3D};
    for (;;) {
      platform::waitEventSem(wake, 1000);
      platform::resetEventSem(wake);
      app::followOutboundChanges();
      if ((outbound::findNodeEntry(address) >= 0) == create) break;
    }
    double latency = monotonicMs() - at;
    latencies.push_back(latency);
    state.SetIterationTime(latency / 1e3);
  }
  app::stopOutboundWatcher();
  platform::restoreScreen();
  core::appState.autoMode = false;
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) {
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["worst_ms"] = latencies.back();
  }
}

bool allCrash() {
  return std::all_of(outbound::nodes.begin(), outbound::nodes.end(), [](const outbound::NodeEntry& e) {
    return outbound::hasFlavour(e.status, outbound::Flavour::CRASH) &&
           !outbound::hasFlavour(e.status, outbound::Flavour::HOLD);
  });
}

pid_t startBatch(const bench::fs::path& root, const char* const* args) {
  pid_t child = fork();
  if (child == 0) {
    setenv("TALMIR", root.c_str(), 1);
    if (chdir(root.c_str()) != 0) _exit(127);
    execv(TALMIR_BINARY, const_cast<char* const*>(args));
    _exit(127);
  }
  return child;
}

void BM_FollowChangeAll(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  bench::GeneratedOutbound generated(nodes);
  std::ofstream(generated.root / "talmir.cfg")
      << "outbound " << (generated.root / "out").string() << "\nadress 2:450/1\nlogfile "
      << (generated.root / "talmir.log").string() << "\ndomain 1-6 fidonet out nodelist\nBinkleyMode\n";
  core::appState.batchMode = false;
  outbound::scanOutbound();
  platform::EventSemaphore wake;
  if (!startHeadlessScreen(state)) return;
  app::layOutMainScreen();
  app::startOutboundWatcher([&wake] { platform::postEventSem(wake); });
  const char* toCrash[] = {TALMIR_BINARY, "CHANGE", "*", "C", nullptr};
  const char* toHold[] = {TALMIR_BINARY, "CHANGE", "*", "H", nullptr};
  double cpu = 0, mainCpu = 0, updates = 0;
  bool crash = true, failed = false;
  const uint64_t scansBefore = outbound::outboundState.scans;
  for (auto _ : state) {
    const double before = threadCpuMs(), mainBefore = mainThreadCpuMs(), startedAt = monotonicMs();
    pid_t child = startBatch(generated.root, crash ? toCrash : toHold);
    int status = 0;
    bool ended = false;
    // Followed as the main loop would, until the batch has ended and the
    // list shows what it did (or a second passes without that).
    double endedAt = 0;
    for (;;) {
      platform::waitEventSem(wake, 100);
      platform::resetEventSem(wake);
      if (app::followOutboundChanges()) ++updates;
      if (!ended && waitpid(child, &status, WNOHANG) == child) {
        ended = true;
        endedAt = monotonicMs();
      }
      const bool done = crash ? allCrash() : std::none_of(outbound::nodes.begin(), outbound::nodes.end(),
                                                         [](const outbound::NodeEntry& e) {
                                                           return outbound::hasFlavour(e.status,
                                                                                       outbound::Flavour::CRASH);
                                                         });
      if (ended && (done || monotonicMs() - endedAt > 1000)) {
        failed = failed || !done || status != 0;
        break;
      }
    }
    const double spent = threadCpuMs() - before;
    cpu += spent;
    mainCpu += mainThreadCpuMs() - mainBefore;
    state.SetIterationTime((monotonicMs() - startedAt) / 1e3);
    crash = !crash;
  }
  app::stopOutboundWatcher();
  platform::restoreScreen();
  if (failed) state.SkipWithError("the list did not show what the batch run did");
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = cpu / n;
  state.counters["main_loop_ms"] = mainCpu / n;
  state.counters["updates"] = updates / n;
  state.counters["full_scans"] = static_cast<double>(outbound::outboundState.scans - scansBefore) / n;
  if (fullRescanMs.count(nodes)) state.counters["of_rescan"] = cpu / n / fullRescanMs[nodes];
}

}  // namespace

BENCHMARK(BM_FullRescan)->Arg(1000)->Arg(16000)->Arg(64000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneNodeChange)
    ->Arg(1000)
    ->Arg(16000)
    ->Arg(64000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeLatency)
    ->Arg(1000)
    ->Arg(16000)
    ->Arg(64000)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FollowChangeAll)
    ->Arg(16000)
    ->Arg(64000)
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
