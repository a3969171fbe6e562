// The key help (F1) and the About box (a main menu action).
#pragma once

#include <string>

#include "ui/list_selector.h"

namespace talmir::ui {

// Shows the key help until OK, Enter or Escape; the screen comes back.
void showHelp();
// The same for the About box; as a menu action it ignores its arguments.
void showAbout(int index, ListContext& context);

// The program's title line, also shown centred on the main screen's row 0.
std::string programTitle();

}  // namespace talmir::ui
