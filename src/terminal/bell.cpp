#include "terminal/bell.h"

#include <unistd.h>

namespace talmir::platform {

void beep(unsigned, unsigned) {
  if (::isatty(STDOUT_FILENO)) {
    ssize_t ignored = ::write(STDOUT_FILENO, "\a", 1);
    (void)ignored;
  }
}

}  // namespace talmir::platform
