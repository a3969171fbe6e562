// The pipe view: the scrolling area below the node list that shows the raw
// status lines of one mailer line (`shownLine`). The lines come from the
// reader threads and binkd's log follower through the main queue; the view's
// state and every draw belong to the drawing thread.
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

// A status line of mailer line `lineIndex`, from any thread, on its way to the
// drawing thread (ui/main_queue.h). There, when it is the shown line's, a
// line starting with "~" goes to the log writer and any other scrolls into
// the view; while the main screen is covered or hidden it is kept and drawn
// when the view is drawn again.
void showInPipeView(std::string_view text, size_t lineIndex);

// Blanks the view, forgets its lines and starts again at its top row.
void clearPipeView();
// Draws the view anew from the shown line's latest lines (after a new
// layout, or when the screen comes back from blanking).
void redrawPipeView();
// Draws the view anew when a line came while it could not be drawn (a key's
// menus covered it, the screen was blanked).
void catchUpPipeView();

}  // namespace talmir::monitor
