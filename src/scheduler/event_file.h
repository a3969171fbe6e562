// The event file: schedules as text, read at start and by the event manager,
// written by the event manager's save.
#pragma once

#include <string>

namespace talmir::scheduler {

// Empties the schedule table and fills it from the file; a file that cannot
// be opened leaves the table empty. Schedules read start active, permanent
// and without delay. Queued firings of the old schedules find nothing to run.
void readEventFile(const std::string& path);

// Writes the whole table, replacing the file; false when it cannot be written.
bool writeEventFile(const std::string& path);

}  // namespace talmir::scheduler
