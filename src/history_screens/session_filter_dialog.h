// The filter dialog of the session list: a node pattern and a range of days.
#pragma once

#include <string>

#include "history/session_filter.h"

namespace talmir::history {

// Asks for the node pattern, the first and the last day, starting from what
// `filter` holds; Enter on the last field takes them, Up and Down move between
// the fields. A pattern no address can match, a text that is no date and a
// first day after the last are said so and asked again. False when it was
// left with Escape; the filter is unchanged then.
bool askSessionFilter(SessionFilter& filter);

// "2024-03-05" for 20240305; empty for 0.
std::string dayKeyText(int dayKey);

}  // namespace talmir::history
