#include "core/app_state.h"

namespace talmir::core {

AppState appState;

}  // namespace talmir::core
