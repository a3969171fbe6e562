#include "config/settings.h"

namespace talmir::config {

Settings settings;

}  // namespace talmir::config
