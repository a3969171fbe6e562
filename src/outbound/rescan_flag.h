// The rescan flag: touched after a change of the outbound, watched for the
// mailer's or another program's changes.
#pragma once

#include <cstdint>

namespace talmir::outbound {

struct RescanFlagStatus {
  bool exists = false;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
};

// The flag's current status (exists false when it is missing or not configured).
RescanFlagStatus readRescanFlagStatus();

// Gives the rescan flag a new modification time (creating it in BinkleyTerm
// mode); retries are bounded and end with a logged warning. True when touched.
bool touchRescanFlag();

// 1 when the flag's modification time differs from the remembered one (or
// none is remembered and the flag exists), else 0. `status` receives what was
// seen, for rememberRescanFlagTime.
int rescanFlagChanged(RescanFlagStatus& status);
void rememberRescanFlagTime(const RescanFlagStatus& status);

}  // namespace talmir::outbound
