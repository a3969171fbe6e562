#include "app/main_screen.h"

#include "app/main_loop.h"
#include "app/monitor_wiring.h"
#include "monitor_screens/activity_window.h"
#include "monitor_screens/pipe_view.h"
#include "terminal/console.h"
#include "ui/input_thread.h"
#include "ui/main_screen.h"
#include "ui/window.h"
#include "views/outbound_window.h"

namespace talmir::app {

namespace {

bool terminalTooSmall() { return ui::screen.rows < MIN_SCREEN_ROWS || ui::screen.cols < MIN_SCREEN_COLS; }

void clearWholeScreen(uint8_t attr) { ui::fillArea(0, 0, ui::screen.cols, ui::screen.rows - 1, attr); }

void drawTooSmall() {
  clearWholeScreen(0x07);
  const std::string text = tooSmallText(ui::screen.rows, ui::screen.cols);
  ui::writeText((ui::screen.cols - static_cast<int>(text.size())) / 2, ui::screen.rows / 2, text, 0x07);
}

// Nothing of the main screen is drawn from now on.
void hideMainScreen() { ui::setMainScreenHidden(true); }

// The activity window keeps the cells of the screen it opened on: it is
// closed before the screen is drawn anew and opened again over the new one.
bool closeActivityWindow() {
  if (!monitor::activityWindowOpen()) return false;
  toggleActivityWindow();
  return true;
}

void shareLayout() {
  const auto& layout = views::outboundView.layout;
  auto& handover = ui::inputHandover;
  handover.listTop = layout.listTop;
  handover.listBottom = layout.listBottom;
  handover.cols = ui::screen.cols;
}

}  // namespace

std::string tooSmallText(int rows, int cols) {
  const std::string needed = std::to_string(MIN_SCREEN_COLS) + "x" + std::to_string(MIN_SCREEN_ROWS);
  std::string text =
      "Terminal " + std::to_string(cols) + "x" + std::to_string(rows) + " is too small, needs " + needed;
  if (static_cast<int>(text.size()) > cols) text = "Too small, needs " + needed;
  return text.substr(0, std::max(cols, 0));
}

void layOutMainScreen() {
  // The count first: a change that comes meanwhile is seen as a new one.
  ui::inputHandover.screenSize = platform::resizeCount();
  ui::takeScreenSize();
  mainLoop.tooSmall = terminalTooSmall();
  if (!mainLoop.tooSmall) {
    views::initOutboundLayout();
    keepCursorInList(mainLoop.cursor, nodeCount(), listPage());
  }
  shareLayout();
  if (mainLoop.blanked)
    clearWholeScreen(0x00);
  else
    redrawMainScreen();
}

void redrawMainScreen() {
  if (closeActivityWindow()) mainLoop.activityWindowDue = true;
  if (mainLoop.tooSmall) {
    hideMainScreen();
    drawTooSmall();
    return;
  }
  views::drawOutboundFrame();
  views::drawPipeSeparator(views::outboundView.layout.listBottom, monitor::shownLine());
  ui::revealMainScreen();
  redrawNodeList();
  drawStatusLine();
  monitor::redrawPipeView();
  if (mainLoop.activityWindowDue) {
    mainLoop.activityWindowDue = false;
    toggleActivityWindow();
  }
}

void blankMainScreen() {
  mainLoop.blanked = true;
  hideMainScreen();
  clearWholeScreen(0x00);
}

void unblankMainScreen() {
  mainLoop.blanked = false;
  redrawMainScreen();
}

void drawStatusLine() {
  if (ui::mainScreenHidden()) return;
  ui::showStatus(mainLoop.keyboardLocked ? views::LOCKED_STATUS_TEXT : views::MAIN_STATUS_TEXT);
  views::drawMarkedCount(mainLoop.markedCount);
}

}  // namespace talmir::app
