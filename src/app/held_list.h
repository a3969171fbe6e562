// The node list a key's menus and dialogs may hold indexes and references
// into, kept as it is while schedules and triggers run under them.
#pragma once

#include <functional>

namespace talmir::app {

// Puts the node list and the listings it was read with aside, runs `work` on
// a list read fresh from the outbound (no cursor or mark follows it, nothing
// is drawn), then puts the held list back: its entries never moved. The
// caller reads the outbound anew once the key has ended.
void runBesideHeldList(const std::function<void()>& work);

}  // namespace talmir::app
