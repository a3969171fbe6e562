// Start and end of the screen, and the idle clock.
#include <utility>

#include "config/settings.h"
#include "core/app_state.h"
#include "platform/clock.h"
#include "ui/colours.h"
#include "ui/idle_clock.h"
#include "ui/main_screen.h"
#include "ui/window.h"

namespace talmir::ui {

namespace {

std::function<uint32_t()> idleClock;

void prepareInfoWindow() {
  Window& w = screen.infoWindow;
  w = Window{};
  w.right = 70;
  w.bottom = 8;
  w.fillAttr = mainColour(14);
  w.frameAttr = mainColour(15);
  w.frameStyle = BOX_SINGLE;
  centreWindow(w);
  w.bottom = static_cast<uint16_t>(w.bottom - w.top);
  w.top = 0;
}

void applyScreenMode() {
  const int wantRows = config::settings.screenModeRows;
  const int wantCols = config::settings.screenModeCols;
  if (wantRows <= 0 && wantCols <= 0) return;
  if (!platform::setScreenMode(static_cast<uint16_t>(wantRows > 0 ? wantRows : 0),
                               static_cast<uint16_t>(wantCols > 0 ? wantCols : 0)))
    return;
  screen.rows = platform::screenRows();
  screen.cols = platform::screenCols();
}

}  // namespace

void initScreen() {
  screen.rows = screen.startRows = platform::screenRows();
  screen.cols = screen.startCols = platform::screenCols();
  if (core::appState.autoMode) {
    applyScreenMode();
    // Covers the whole screen: opening it clears the screen and keeps what
    // the terminal showed for the way out.
    Window& w = screen.startWindow;
    w = Window{};
    w.right = screen.cols;
    w.bottom = screen.rows;
    w.fillAttr = 0x07;
    w.frameAttr = 0;
    w.frameStyle = BOX_SINGLE;
    openWindow(w);
  }
  prepareInfoWindow();
}

void takeScreenSize() {
  screen.rows = platform::screenRows();
  screen.cols = platform::screenCols();
  prepareInfoWindow();
}

void restoreScreen() {
  platform::scrollUp(0, 0, screen.rows - 1, screen.cols - 1, screen.rows, platform::Cell{' ', 0x07});
  setCursorVisible(true);
  platform::restoreScreen();
}

uint32_t idleCloseMs() { return config::settings.idleCloseMs; }
uint32_t viewerIdleCloseMs() { return config::settings.viewerIdleCloseMs; }

uint32_t idleNowMs() { return idleClock ? idleClock() : platform::millisecondCounter(); }

void setIdleClock(std::function<uint32_t()> nowMs) { idleClock = std::move(nowMs); }

}  // namespace talmir::ui
