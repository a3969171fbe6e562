// The main loop on the headless screen against a real outbound in a
// temporary directory, wired to the screen as auto mode wires it.
#pragma once

#include <future>
#include <string>
#include <vector>

#include "app/interactive.h"
#include "app/main_loop.h"
#include "app/main_screen.h"
#include "commands/command_hooks.h"
#include "core/app_state.h"
#include "core/log.h"
#include "outbound/outbound_state.h"
#include "outbound/scanner.h"
#include "support/outbound_setup.h"
#include "support/test_support.h"
#include "ui/headless_ui.h"
#include "ui/window.h"

namespace talmir::testing {

inline std::string packet() { return std::string(58, '\0') + std::string(2, '\0'); }

struct MainLoopFixture : HeadlessUi {
  TempDir tmp;
  std::string out;

  void SetUp() override {
    core::appState.autoMode = true;
    core::appState.batchMode = false;
    HeadlessUi::SetUp();
    out = useTemporaryOutbound(tmp.path);
    app::mainLoop = app::MainLoopState{};
    app::connectScreenHooks();
  }
  void TearDown() override {
    auto& hooks = outbound::outboundState;
    hooks.showStatus = nullptr;
    hooks.restoreStatus = hooks.beforeRescan = hooks.afterRescan = nullptr;
    commands::commandHooks = commands::CommandHooks{};
    ui::setBoxWork(nullptr);
    core::setOverviewSink({});
    ui::screen.drawClock = nullptr;
    forgetTemporaryOutbound();
    core::appState.autoMode = false;
    HeadlessUi::TearDown();
  }

  // Scans and draws the main screen as auto mode does.
  void showScreen() {
    outbound::scanOutbound();
    app::layOutMainScreen();
  }
  std::vector<std::string> logTexts() {
    std::vector<std::string> texts;
    for (const auto& line : readLines(tmp.path + "talmir.log")) texts.push_back(stripLogTime(line));
    return texts;
  }
  bool screenHas(const std::string& text) {
    for (const auto& line : platform::headless::screenLines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // Runs one key on a second thread, as the loop would, and returns once it waits for input.
  std::future<void> startKey(uint32_t code) {
    return startUi([code] { app::handleKey(code); });
  }
};

}  // namespace talmir::testing
