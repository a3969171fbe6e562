#include "nodelist/lookup.h"

#include <cstdio>

#include "ui/window.h"

namespace talmir::nodelist {

int lookupNode(std::string_view, NodeInfo&) { return LOOKUP_NOT_FOUND; }

int lookupIndex(const ftn::FtnAddress&, NodeInfo&) { return LOOKUP_NOT_FOUND; }

namespace {

std::string formatted(const char* format, const std::string& a, const std::string& b = {}) {
  char buf[160];
  std::snprintf(buf, sizeof buf, format, a.c_str(), b.c_str());
  return buf;
}

}  // namespace

void showNodeRecord(int c, int r, const NodeInfo& info, uint8_t labelAttr, uint8_t valueAttr) {
  ui::writeText(c, r, formatted("          %-20s         %-28s", info.addressText, info.systemName),
                valueAttr);
  ui::writeText(c, r, "Address:", labelAttr);
  ui::writeText(c + 33, r, "Name:", labelAttr);
  ui::writeText(c, r + 1, formatted("Location: %-30s", info.location), valueAttr);
  ui::writeText(c, r + 1, "Location:", labelAttr);
  ui::writeText(c, r + 2, formatted("Tel:      %-20s", info.phone), valueAttr);
  ui::writeText(c + 33, r + 2, formatted("Sysop:%-25s", info.sysop), valueAttr);
  ui::writeText(c, r + 2, "Tel:", labelAttr);
  ui::writeText(c + 33, r + 2, "Sysop:", labelAttr);
  ui::writeText(c, r + 4, formatted("Flags:    %-58s", info.nodeFlags), valueAttr);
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
