// Where the areas of the main screen lie for a given screen size.
#pragma once

namespace talmir::views {

struct ScreenLayout {
  int listTop = 8;
  int listBottom = 0;
  int pipeTop = 0;
  int pipeBottom = 0;
  int statsLeft = 0;
};

ScreenLayout computeLayout(int rows, int cols, bool snoop, int pipeWindowSize);

}  // namespace talmir::views
