#include "app/interactive.h"

#include <cstdio>

#include "app/list_follow.h"
#include "app/main_loop.h"
#include "app/main_screen.h"
#include "commands/command_hooks.h"
#include "core/log.h"
#include "core/shutdown.h"
#include "outbound/outbound_state.h"
#include "scheduler/scheduler_thread.h"
#include "terminal/console.h"
#include "terminal/drawing_thread.h"
#include "ui/main_queue.h"
#include "ui/main_screen.h"
#include "ui/window.h"
#include "views/outbound_window.h"

namespace talmir::app {

namespace {

// The date and time at the right end of a wide status line.
void drawStatusClock(uint8_t attr) {
  std::string text = scheduler::formatClockText(scheduler::currentDateTime());
  ui::writeText(ui::screen.cols - 20, ui::screen.rows - 1, text, attr);
}

}  // namespace

void startInteractiveScreen() {
  std::string error;
  if (!platform::initConsole(platform::ConsoleOptions{}, error)) {
    std::fprintf(stderr, "talmir: %s\n", error.c_str());
    core::shutdown(1);
  }
  platform::claimDrawing();  // this thread draws; every other one posts
  ui::initScreen();
  // The program may end on any thread; the others have stopped by then.
  core::shutdownSteps.restoreScreenContents = [] {
    platform::claimDrawing();
    ui::closeWindow(ui::screen.startWindow);
  };
  core::shutdownSteps.restoreScreenMode = [] {
    platform::claimDrawing();
    ui::restoreScreen();
  };
  ui::setCursorVisible(false);
  connectScreenHooks();
}

void connectScreenHooks() {
  ui::screen.drawClock = drawStatusClock;
  core::setOverviewSink(ui::postOverviewLine);
  auto& outboundHooks = outbound::outboundState;
  outboundHooks.showStatus = [](const std::string& text) { ui::showStatus(text); };
  outboundHooks.restoreStatus = drawStatusLine;
  outboundHooks.beforeRescan = rememberListState;
  outboundHooks.afterRescan = restoreListState;
  commands::commandHooks.setMailReminder = [](bool on) { views::setMailReminder(on); };
  ui::setBoxWork(workUnderBox);
}

void runAutoMode() {
  layOutMainScreen();
  runMainLoop();
  core::shutdown(0);
}

}  // namespace talmir::app
