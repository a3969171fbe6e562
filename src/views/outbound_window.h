// The main screen: the static frame with the overview panel and statistics
// box, the node list with its column header and scroll bar, the separator of
// the pipe window and the mail reminder. The main loop keeps the cursor and
// the marked count and passes them in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "views/node_row.h"
#include "views/screen_layout.h"

namespace talmir::views {

constexpr const char* MAIN_STATUS_TEXT =
    " F1:Help  CR:Context  Marked:              Del: Detail  F10/Ins:Menu  ESC:Exit  ";
// The same while the keyboard is locked; "Marked:" stays in its place.
constexpr const char* LOCKED_STATUS_TEXT =
    " KEYBOARD LOCKED      Marked:              Any key asks for the password  ";
constexpr int MARKED_COUNT_COLUMN = 32;
constexpr size_t LAST_SCHEDULE_MAX = 18;

// The statistics of the list, as of the scan they were added up after.
struct ShownTotals {
  bool known = false;
  uint64_t scans = 0;  // outbound::outboundState.scans then
  ListTotals totals;
};

// What the window draws beyond the node list.
struct OutboundView {
  ScreenLayout layout;       // listBottom and pipeTop move with the + and - keys
  std::string lastSchedule;  // name of the last schedule started, up to 18
  bool remindOn = false;     // the blinking "Mail" reminder
  ShownTotals totals;
};

extern OutboundView outboundView;

// The layout for the current screen size and the configured pipe window.
void initOutboundLayout();
// Hands the pipe window's rows to the pipe view; after every change of them.
void publishPipeArea();

void drawTitle();

// The static parts, the title and the main status text.
void drawOutboundFrame();

// Statistics, column header and the rows from entry currentIndex -
// cursorRow on; the marked count on the status line.
void redrawOutboundWindow(int currentIndex, int cursorRow, int markedCount);

// One node row at column 1; nothing for an index outside the list. The
// entry's date is read when it is first shown (the scan leaves it 0).
void drawNodeRow(size_t index, int screenRow, uint8_t attr);
// Reads the dates of the rows a redraw with these values would show.
void readShownDates(int currentIndex, int cursorRow);
// Row text of entry `index` for the current screen and settings.
std::string formatNodeRow(size_t index);

void drawMailReminder();
// Switches the reminder and draws it (the REMIND command's hook).
void setMailReminder(bool on);

void drawScrollBar();
// The separator above the pipe window at `row`, naming mailer line
// `lineIndex` when snooping is on.
void drawPipeSeparator(int row, size_t lineIndex = 0);

void drawMarkedCount(int markedCount);
// The configured outbound directory when it is missing (without its closing
// "/"), else "".
std::string missingOutbound();
// Keeps the name (cut to 18) and shows it in the statistics box.
void showLastSchedule(const std::string& name);

}  // namespace talmir::views
