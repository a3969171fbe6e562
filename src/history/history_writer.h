// The sessions of the mailer lines into the history file. A reader thread
// hands a finished session over and goes on at once: when another process
// holds the file (a cut from cron, a long reading), the session is kept in
// memory and a writer thread adds it, in order, as soon as the file is
// free. A session is never dropped for a held lock.
#pragma once

#include <cstdint>

#include "history/session_record.h"

namespace talmir::history {

constexpr int HISTORY_RETRY_MS = 500;         // between the writer's attempts
constexpr int HISTORY_EXIT_WAIT_MS = 30000;   // how long the end of the program waits for the file

// Appends a finished session of a mailer line: the record gets the line's
// number and the year and day of the week of now. True when it is in the
// file; false when it is kept for the writer (the wait is logged once).
bool appendHistoryRecord(SessionRecord record, uint16_t lineNumber);

// Sessions kept and not yet written.
size_t pendingHistoryRecords();

// At the end of the program: waits up to waitMs for the kept sessions to be
// written, then stops the writer; a session still not written is logged
// with its time and node, so that none is lost without a word.
void finishHistoryWrites(int waitMs = HISTORY_EXIT_WAIT_MS);

}  // namespace talmir::history
