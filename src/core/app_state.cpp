#include "core/app_state.h"
#include "core/tables.h"

namespace talmir::core {

AppState appState;
Tables tables;

}  // namespace talmir::core
