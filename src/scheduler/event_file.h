// The event file: schedules as text, read at start and by the event manager,
// written by the event manager's save.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "scheduler/schedule.h"

namespace talmir::scheduler {

// Empties the schedule table and fills it from the file; a file that cannot
// be opened leaves the table empty. Schedules read start active, permanent
// and without delay. The firings still queued for the old schedules are dropped.
void readEventFile(const std::string& path);

// Writes the whole table under a temporary name beside the file and renames
// it over the file, so that a full disk or a crash leaves the old file or the
// new one, never a piece; false when it cannot be written.
bool writeEventFile(const std::string& path);

// True when the schedules differ, in what the event file keeps of them
// (names, conditions, commands), from the file as last read or saved; false
// before any file was read.
bool schedulesUnsaved();
// The table no longer comes from a file (it was emptied for good).
void forgetSavedSchedules();

// The schedules of an event file open for reading, by the reader's rules.
std::vector<Schedule> readSchedules(std::FILE* file);
// The event file's text for these schedules, below its comment line.
std::string eventFileBody(const std::vector<Schedule>& schedules);

// The longest line the reader takes whole, without its line end.
constexpr size_t EVENT_FILE_LINE_MAX = 253;
// The longest command line the file keeps (its lines are indented by two).
constexpr size_t EVENT_FILE_COMMAND_MAX = EVENT_FILE_LINE_MAX - 2;

// The name as a header line holds it: in double quotes (a quote inside
// doubled) when it is empty or holds a blank, a tab, a quote, ";" or "|",
// so that the reader gets it back whole; as it is otherwise.
std::string writtenScheduleName(const std::string& name);
// The longest condition a header line for this name can hold whole.
size_t conditionRoomFor(const std::string& name);

}  // namespace talmir::scheduler
