// Status lines of a busy mailer line: a whole session through the parser
// and its events alone, and through handlePipeLine with the pipe view drawn on the headless
// console of 80 x 25. A flood of lines must not fall behind the mailer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "monitor/line_entry.h"
#include "monitor/pipe_line.h"
#include "monitor/session_parser.h"
#include "monitor/session_update.h"
#include "monitor_screens/pipe_view.h"
#include "terminal/console.h"
#include "ui/window.h"

namespace {

using namespace talmir;

std::vector<std::string> sessionLines() {
  std::vector<std::string> texts = {"Mailing 2:240/5 (2:240/5, Some Node)",
                                    "Dialling 49-89-555123",
                                    "Connected at 33600/ARQ",
                                    "Password protected session",
                                    "ZSEND/32 C:\\XENIA\\OUT\\00F40005.PKT (2048), 1 min.",
                                    "Sent-Z 2048 bytes",
                                    "HSEND D:\\FILES > README.ZIP (5000), 2 min.",
                                    "Sent-H",
                                    "ZRECV/32 0000ABCD.MO0 (1000), 1 min.",
                                    "Rcvd-Z",
                                    "Connection for 03:12 min"};
  std::vector<std::string> lines;
  for (const auto& text : texts) lines.push_back("> 05 Mar 14:03:22 XEN  " + text + "\n");
  return lines;
}

void BM_ParseSession(benchmark::State& state) {
  const auto lines = sessionLines();
  monitor::LiveState live;
  for (auto _ : state)
    for (const auto& line : lines)
      if (auto event = monitor::parseStatusLine(line))
        benchmark::DoNotOptimize(monitor::applyEvent(live, *event, 1000));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_ParseSession);

void BM_HandleAndShowSession(benchmark::State& state) {
  std::string error;
  platform::ConsoleOptions options;
  options.backend = platform::ConsoleBackend::Headless;
  platform::initConsole(options, error);
  ui::initScreen();
  config::settings.historyOn = true;
  monitor::initLines({{"/nonexistent", "", "Line one", 1}});
  monitor::setPipeArea(14, 22);
  const auto lines = sessionLines();
  for (auto _ : state)
    for (const auto& line : lines) monitor::handlePipeLine(line, 0);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
  platform::restoreScreen();
}
BENCHMARK(BM_HandleAndShowSession);

}  // namespace

BENCHMARK_MAIN();
