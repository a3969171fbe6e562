#pragma once

namespace talmir::platform {

// The terminal has no tone generator: frequency and length only say that a
// tone was wanted; it rings the bell when standard output is a terminal.
void beep(unsigned frequencyHz, unsigned durationMs);

}  // namespace talmir::platform
