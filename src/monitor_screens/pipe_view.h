// The pipe view: the scrolling area below the node list that shows the raw
// status lines of one mailer line (`shownLine`). Lines are drawn by whoever
// feeds them (the reader threads) while the main thread moves the area; all
// of the view's state and drawing is under one lock.
#pragma once

#include <cstddef>
#include <string_view>

namespace talmir::monitor {

struct PipeArea {
  int top = 0;     // pipeTop
  int bottom = 0;  // pipeBottom; above the activity window while it is open
};

// The rows the view may use, set whenever the main screen moves them; the
// output row is kept inside. From the first call on, the view shows the
// lines of handlePipeLine and handleLineEvent.
void setPipeArea(int top, int bottom);
PipeArea pipeArea();
// The row last written (pipeRow).
int pipeRow();

size_t shownLine();
void setShownLine(size_t lineIndex);

// Shows a status line of mailer line `lineIndex` when it is the shown line
// and nothing keeps the monitor from drawing: a line starting with "~" goes to
// the log writer, any other scrolls into the view.
void showInPipeView(std::string_view text, size_t lineIndex);

// Blanks the view, forgets its lines and starts again at its top row.
void clearPipeView();
// Draws the view anew from the shown line's latest lines (after a new
// layout, or when the screen comes back from blanking).
void redrawPipeView();
// Draws the view anew when a line came while it could not be drawn (a key's
// menus covered it, the screen was blanked).
void catchUpPipeView();

// Returns once no status line is being drawn. Whoever starts covering the
// screen (a key's menus, blanking) calls it after making monitorMayDraw false,
// so that no line drawn a moment earlier lands on top.
void waitForPipeView();

}  // namespace talmir::monitor
