// Reading the mailer's time stamp of a session: "dd Mon hh:mm:ss".
#pragma once

#include <string>

namespace talmir::history {

// 1..12 for "jan".."dec" in any case at characters 3-5, else 13.
int monthOfTimeStamp(const std::string& timeStamp);

}  // namespace talmir::history
