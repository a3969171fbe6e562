// The main screen's own state, kept by the drawing thread: whether it is
// shown at all, whether a key's menus may cover it, and the last lines of the
// overview panel.
#pragma once

#include <cstdint>
#include <string>

namespace talmir::ui {

// The main screen is hidden while it is blanked or the terminal is too small
// for it. Meanwhile the overview panel only keeps its lines and the clocks
// wait; whoever shows it again redraws all of it.
void setMainScreenHidden(bool hidden);
bool mainScreenHidden();

// While a key is handled its menus and dialogs may lie on the main screen:
// what other threads post for it is kept and drawn when the key ends.
void setMainScreenCovered(bool covered);
// Neither hidden nor covered: what comes for it may be drawn at once.
bool mainScreenShown();

// Keeps the line and, unless the screen is hidden, scrolls the overview panel
// (rows 2..5, columns 1..cols - 31) up and writes it on row 5. attr 0 means
// main colour 1.
void addOverviewLine(const std::string& text, uint8_t attr);
// A log line for the panel from any thread (fits core::setOverviewSink): on
// its way through the main queue, then drawn as addOverviewLine does while the
// main screen is shown; kept while it is covered or hidden.
void postOverviewLine(const std::string& text, uint8_t attr);
// The panel's last lines again, after the frame under them was redrawn.
void redrawOverviewPanel();
// Shows the main screen again once its frame is drawn, the overview panel
// from its kept lines.
void revealMainScreen();
// The key has ended: the panel is drawn anew when a line came meanwhile.
void uncoverMainScreen();
// Forgets the kept lines.
void clearOverviewPanel();

}  // namespace talmir::ui
