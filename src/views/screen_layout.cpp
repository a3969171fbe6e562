#include "views/screen_layout.h"

namespace talmir::views {

ScreenLayout computeLayout(int rows, int cols, bool snoop, int pipeWindowSize) {
  ScreenLayout l;
  l.listBottom = snoop ? 8 + (100 - pipeWindowSize) * (rows - 12) / 100 : rows - 4;
  l.pipeTop = l.listBottom + 1;
  l.pipeBottom = rows - 3;
  l.statsLeft = cols - 30;
  return l;
}

}  // namespace talmir::views
