// Menus that open where the operator points, and the flavour menu.
#include <algorithm>
#include <cctype>

#include "config/settings.h"
#include "ui/colours.h"
#include "ui/list_selector.h"
#include "ui/window.h"

namespace talmir::ui {

MenuSize measureMenu(const ListItems& items) {
  MenuSize size;
  int entries = 0;
  for (const ListItem& item : items) {
    if (item.text.empty()) break;
    ++entries;
    size.width = std::max(size.width, static_cast<int>(item.text.size()));
  }
  size.height = entries + 3;
  size.width += 4;
  return size;
}

PopupOrigin popupOriginAt(int col, int row, MenuSize size, int cols, int rows) {
  const int half = size.width / 2;
  if (col + half >= cols) col = cols - half - 1;
  if (half > col) col = half + 1;
  if (row + size.height - 1 >= rows) row = rows - size.height + 1;
  if (row < 1) row = 1;
  return {col - half, row - 1};
}

PopupOrigin placePopup(const ListItems& items) {
  int col = screen.cols / 2;
  int row = screen.rows / 2;
  if (platform::mouseHandle() != 0) {
    if (std::optional<platform::ScreenPos> at = platform::mousePointerPosition()) {
      col = at->col;
      row = at->row;
    }
  }
  return popupOriginAt(col, row, measureMenu(items), screen.cols, screen.rows);
}

char selectFlavour() {
  ListItems menu = {
      {.text = "&Crash    ", .key = 'c'}, {.text = "&Hold     ", .key = 'h'},
      {.text = "&Immediate", .key = 'i'}, {.text = "&Direct   ", .key = 'd'},
      {.text = "&Normal   ", .key = 'n'},
  };
  const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(config::settings.defaultFlavour)));
  unsigned initial = 0;
  for (size_t i = 0; i < menu.size(); ++i)
    if (menu[i].key == static_cast<uint8_t>(wanted)) initial = static_cast<unsigned>(i);
  showStatus("Select flavour, ENTER to confirm, ESC to cancel");
  return static_cast<char>(selectFromList(menu, screen.cols - 20, screen.rows / 2 - 5, 0, FLAVOUR_COLOURS,
                                          LIST_MENU | listInitial(initial), "", ""));
}

}  // namespace talmir::ui
