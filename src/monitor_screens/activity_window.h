// The session-activity window at the bottom of the pipe area: a heading row,
// then a band of three rows per mailer line (its session, its statistics and
// a rule). It is opened and closed on the main thread, which also redraws it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "monitor/line_entry.h"

namespace talmir::monitor {

constexpr int ACTIVITY_STATISTICS_COLUMN = 14;  // window column of the statistics row

bool activityWindowOpen();
// The window's top row for a screen of `rows` rows; its bottom row is rows - 3.
int activityWindowTop(int rows, size_t lineCount);

// Opens the window over the bottom of the pipe area, draws its frame and
// fills it; false (nothing drawn) when it does not fit on the screen.
bool openActivityWindow();
// Puts back what the window covered.
void closeActivityWindow();
// Redraws the rows of every line; nothing while the window is closed, a key
// is being handled or the screen is hidden.
void drawActivityWindow();

// The first row of a line's band, cols - 2 characters: description, what
// the line does, running time, speed, and the files on their way.
std::string activityStateRow(const std::string& description, const LiveState& state, int64_t now, int cols);
// The second row from ACTIVITY_STATISTICS_COLUMN to the window's end.
std::string activityStatisticsRow(const LiveState& state, int cols);

}  // namespace talmir::monitor
