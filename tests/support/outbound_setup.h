// Points the settings at a temporary outbound: the main outbound "out/"
// below `root`, own address 2:450/100, fidonet for zones 1-6 in "out.00z".
#pragma once

#include <string>

namespace talmir::testing {

// Creates root + "out/", sets the settings, state and domain table; answers the outbound path.
std::string useTemporaryOutbound(const std::string& root);
// Puts the settings, the state and the tables back to their defaults.
void forgetTemporaryOutbound();

}  // namespace talmir::testing
