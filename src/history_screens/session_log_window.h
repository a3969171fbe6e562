// A session's excerpt of the mailer's log in a read-only window.
#pragma once

#include "history/session_record.h"

namespace talmir::history {

// Shows the record's excerpt read-only, or says why there is none.
void showSessionLog(const SessionRecord& record);

}  // namespace talmir::history
