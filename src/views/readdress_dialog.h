// The readdress dialog: asks for the node that mail is to be moved to.
#pragma once

#include "ftn/address.h"

namespace talmir::views {

// 0 when the operator cancelled; otherwise 1 with the target in `address`.
// The nodelist record of the target may be left in infoWindow; the caller
// closes it when it has finished with the target.
int askReaddress(ftn::FtnAddress& address);

}  // namespace talmir::views
