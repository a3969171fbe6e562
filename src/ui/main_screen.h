// What the main screen shares with the threads that draw on it besides the
// main loop (the log writer's overview panel, the clocks): its size, whether it
// is shown at all, and the last lines of the overview panel.
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace talmir::ui {

// The main screen is hidden while it is blanked or the terminal is too small
// for it. Meanwhile the overview panel only keeps its lines and the clocks
// wait; whoever shows it again redraws all of it.
void setMainScreenHidden(bool hidden);
bool mainScreenHidden();

// Runs `draw` unless the main screen is hidden. A hide, and a change of the
// screen size, wait until it is done, so nothing of it lands on a hidden screen.
void drawOnMainScreen(const std::function<void()>& draw);
// Held while the screen size changes.
std::unique_lock<std::mutex> lockMainScreen();

// Keeps the line and, unless the screen is hidden, scrolls the overview panel
// (rows 2..5, columns 1..cols - 31) up and writes it on row 5. attr 0 means
// main colour 1. Fits core::setOverviewSink.
void addOverviewLine(const std::string& text, uint8_t attr);
// The panel's last lines again, after the frame under them was redrawn.
void redrawOverviewPanel();
// Shows the main screen again once its frame is drawn: the overview panel
// from its kept lines and drawing by other threads resumed, in one step so
// that no line falls between.
void revealMainScreen();
// Forgets the kept lines.
void clearOverviewPanel();

}  // namespace talmir::ui
