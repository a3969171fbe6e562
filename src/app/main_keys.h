// The key table of the main screen.
#pragma once

#include <cstdint>

namespace talmir::app {

// Runs the action of one key code; codes without an action do nothing.
void dispatchKey(uint32_t code);

}  // namespace talmir::app
