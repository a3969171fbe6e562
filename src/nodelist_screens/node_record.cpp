// Showing a nodelist record: five labelled rows, values first, labels over them.
#include <string>

#include "nodelist_screens/node_lookup.h"
#include "ui/window.h"

namespace talmir::nodelist {

namespace {

// At least `width` characters, at most `limit`: a long value never pushes
// the next column aside or runs over the window's frame.
std::string fitted(const std::string& value, size_t width, size_t limit) {
  std::string text = value.substr(0, limit);
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

}  // namespace

void showNodeRecord(int c, int r, const NodeInfo& info, uint8_t labelAttr, uint8_t valueAttr) {
  std::string row = "          " + fitted(info.addressText, 20, 22);
  row.resize(39, ' ');
  ui::writeText(c, r, row + fitted(info.systemName, 28, 28), valueAttr);
  ui::writeText(c, r, "Address:", labelAttr);
  ui::writeText(c + 33, r, "Name:", labelAttr);

  ui::writeText(c, r + 1, "Location: " + fitted(info.location, 30, 30), valueAttr);
  ui::writeText(c, r + 1, "Location:", labelAttr);

  ui::writeText(c, r + 2, "Tel:      " + fitted(info.phone, 20, 22), valueAttr);
  ui::writeText(c + 33, r + 2, "Sysop:" + fitted(info.sysop, 25, 28), valueAttr);
  ui::writeText(c, r + 2, "Tel:", labelAttr);
  ui::writeText(c + 33, r + 2, "Sysop:", labelAttr);

  ui::writeText(c, r + 4, "Flags:    " + fitted(info.nodeFlags, 58, 58), valueAttr);
  ui::writeText(c, r + 4, "Flags:", labelAttr);
}

void showNodeInfo(const NodeInfo& info) {
  ui::Window& w = ui::screen.infoWindow;
  ui::openWindow(w);
  ui::writeText(w.left + 2, w.top, "Nodelist Lookup", static_cast<uint8_t>(w.frameAttr));
  showNodeRecord(w.left + 2, w.top + 2, info, static_cast<uint8_t>(w.fillAttr),
                 static_cast<uint8_t>(w.frameAttr));
}

}  // namespace talmir::nodelist
