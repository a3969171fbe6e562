#include "core/version.h"

#include <cstdio>

namespace talmir::core {

std::string versionText() {
  char text[32];
  std::snprintf(text, sizeof text, "%1d.%02d.%s", VERSION_MAJOR, VERSION_MINOR, VERSION_SUFFIX);
  return text;
}

}  // namespace talmir::core
