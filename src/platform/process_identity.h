// Who made a file: a token naming this process so that another process can
// later tell whether its maker still runs, even after the process id has
// been given to another program or the machine has restarted.
#pragma once

#include <string>

namespace talmir::platform {

// "<pid>-<start ticks>-<boot id>-<host>": no "_", "/", "." or blank in it.
const std::string& processToken();

enum class TokenOwner {
  SELF,     // this process
  RUNNING,  // another process that still runs (or one on another host: never judged)
  GONE,     // its process no longer runs
  INVALID,  // not a token
};
TokenOwner ownerOfToken(const std::string& token);

}  // namespace talmir::platform
