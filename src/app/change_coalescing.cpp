#include "app/change_coalescing.h"

#include <algorithm>

namespace talmir::app {

void noteChangesArrived(ChangeCoalescing& c, uint32_t now) {
  if (!c.pending) c.firstAt = now;
  c.pending = true;
  c.lastAt = now;
}

int msUntilChangesDue(const ChangeCoalescing& c, uint32_t now) {
  if (!c.pending) return -1;
  // Unsigned differences: right across the counter's wrap.
  const uint32_t sinceFirst = now - c.firstAt, sinceLast = now - c.lastAt;
  if (sinceFirst >= COALESCE_MS || sinceLast >= QUIET_MS) return 0;
  return static_cast<int>(std::min(COALESCE_MS - sinceFirst, QUIET_MS - sinceLast));
}

void noteChangesHandedOver(ChangeCoalescing& c) { c.pending = false; }

}  // namespace talmir::app
