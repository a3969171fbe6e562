// One mailer line: what the configuration names, and the live state of its
// current session (written only by the line's reader thread).
#pragma once

#include <vector>

#include "config/settings.h"

namespace talmir::monitor {

struct LineEntry : config::PipeDef {};

// One entry per configured PipeName line, in configuration order.
extern std::vector<LineEntry> lines;

// Builds the table from the configured lines.
void initLines(const std::vector<config::PipeDef>& pipes);

}  // namespace talmir::monitor
