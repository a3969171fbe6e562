#include "ui/pick_address.h"

#include "ui/colours.h"
#include "ui/list_selector.h"

namespace talmir::ui {

std::vector<std::string> fastSelectRows;

int pickAddress() {
  const auto& rows = fastSelectRows;
  if (rows.empty()) return 0;
  ListItems items;
  for (const auto& row : rows) {
    ListItem item;
    item.text = row;
    item.key = '-';
    items.push_back(item);
  }
  return selectFromList(items, 5, 10, 10, ListColours(colourSets.menu), LIST_TITLE | LIST_CENTRE,
                        "Addresses:", "");
}

std::string fastSelectAddress(size_t index) {
  const auto& rows = fastSelectRows;
  if (index >= rows.size()) return "";
  std::string text = rows[index];
  size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

}  // namespace talmir::ui
