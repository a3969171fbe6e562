// The mailer's state of a node as the detail view shows it: the hold of its
// calls, its last calls, its busy flags.
#pragma once

#include <cstdint>
#include <string>

#include "outbound/mailer_state.h"

namespace talmir::views {

struct MailerStateText {
  std::string hold;   // "" when the mailer holds no calls now
  std::string calls;  // "" without a .try
  std::string flags;  // "" without a flag of another process
  bool staleFlag = false;
};

// `now` in seconds since the epoch; a flag this process holds is left out.
MailerStateText mailerStateText(const outbound::MailerState& state, int64_t now);

}  // namespace talmir::views
