#include "views/readdress_dialog.h"

#include "ui/window.h"
#include "views/address_entry.h"

namespace talmir::views {

namespace {

constexpr uint8_t READDRESS_ATTR = 0x30;

}  // namespace

int askReaddress(ftn::FtnAddress& address) {
  ui::Window w;
  w.right = 40;
  w.bottom = 7;
  w.fillAttr = READDRESS_ATTR;
  w.frameAttr = READDRESS_ATTR;
  w.frameStyle = ui::BOX_SINGLE;
  ui::centreWindow(w);
  ui::openWindow(w);
  ui::writeTitle(w, "READDRESS MAIL", false);
  ui::writeInWindow(w, 2, 2, "Enter new address:", 0);
  ftn::FtnAddress target;
  const bool chosen = askNodeAddress(w, AddressField{20, 2, 20}, target);
  ui::closeWindow(w);
  if (!chosen) return 0;
  address = target;
  return 1;
}

}  // namespace talmir::views
