// Busy flags whose process is gone (binkd killed in a session, a TALMIR
// that crashed): binkd refuses a node's sessions while one lies there, also
// when the node has no mail and so no row in the list. They are looked for
// in every zone and point directory of every domain.
#pragma once

#include <vector>

#include "ftn/address.h"
#include "outbound/mailer_state.h"

namespace talmir::outbound {

struct StaleFlag {
  ftn::FtnAddress node;
  BusyFlagLook flag;
};

// Every stale .bsy and .csy (any case), ours and the mailer's, in the order
// of the directories; a flag of a process that runs is never among them.
std::vector<StaleFlag> findStaleFlags();

}  // namespace talmir::outbound
