// Reading binkd's log of the configuration (BinkdLog) into the history:
// what the batch command does, and what the follower reports.
#pragma once

#include <string>
#include <string_view>

#include "binkd/log_import.h"

namespace talmir::binkd {

// The configured log, the history file and the mailer lines; now's date.
ImportSetup configuredSetup();

// The log line that says what went wrong; "" for a reading that went well.
std::string importProblem(const ImportReport& report, const ImportSetup& setup);

// The BINKDLOG command: reads the log from where the last reading stopped,
// logs what it recorded, and answers a result code (10 without BinkdLog,
// 7 when the log, the history file or the position file failed).
int importConfiguredLog();

}  // namespace talmir::binkd
