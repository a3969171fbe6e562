#include "config/settings.h"

namespace talmir::config {

Settings settings;
ReaderHooks readerHooks;

}  // namespace talmir::config
