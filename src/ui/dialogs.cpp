#include "ui/dialogs.h"

#include <optional>

#include "terminal/console.h"
#include "ui/idle_clock.h"
#include "ui/main_queue.h"
#include "ui/window.h"

namespace talmir::ui {

namespace {

constexpr int POLL_MS = 50;
constexpr uint8_t CH_SPACE = ' ';
constexpr uint8_t SIGN_RIGHT = 0x10;
constexpr uint8_t SIGN_LEFT = 0x11;
constexpr uint8_t SIGN_RADIO = 0xFE;
constexpr uint8_t SIGN_CHECK = 0xDB;
constexpr uint8_t SHADOW_BELOW = 0xDF;
constexpr uint8_t SHADOW_RIGHT = 0xDC;

DialogItem button(const char* label, uint16_t value, int16_t x, uint8_t keyCode) {
  return DialogItem{.label = label,
                    .width = 10,
                    .value = value,
                    .attr = 0x47,
                    .focusAttr = 0x4E,
                    .shadow = 0x48,
                    .x = x,
                    .keyCode = keyCode,
                    .flags = DLG_BUTTON};
}

size_t itemCount(std::span<const DialogItem> items) {
  size_t n = 0;
  while (n < items.size() && !items[n].label.empty()) ++n;
  return n;
}

void drawButton(const DialogItem& item, int X, int Y, uint8_t A, bool focused) {
  int width = item.width;
  writeText(X, Y, std::string(width, ' '), A);
  writeText(X + width / 2 - static_cast<int>(item.label.size()) / 2, Y, item.label, A);
  if (focused) {
    writeText(X, Y, std::string(1, char(SIGN_RIGHT)), A);
    writeText(X + width - 1, Y, std::string(1, char(SIGN_LEFT)), A);
  }
  if (item.shadow == 0) return;
  uint8_t under = platform::readCellStr(Y + 1, X + 1, 1)[0].attr;
  uint8_t S = (under & 0xF0) | (item.shadow & 0x0F);
  drawLine(X + 1, Y + 1, X + width, Y + 1, S, SHADOW_BELOW);
  writeText(X + width, Y, std::string(1, char(SHADOW_RIGHT)), S);
}

void drawChoice(const DialogItem& item, int X, int Y, uint8_t A) {
  bool radio = item.flags & DLG_RADIO;
  char sign = ' ';
  if (item.flags & DLG_CHECKED) sign = char(radio ? SIGN_RADIO : SIGN_CHECK);
  writeText(X, Y, radio ? std::string{'(', sign, ')'} : std::string{'[', sign, ']'}, A);
  writeText(X + 4, Y, item.label, A);
}

struct DialogRun {
  std::span<DialogItem> items;
  int x = 0;
  int y = 0;
  size_t focus = 0;
  bool redraw = true;
  bool done = false;
  int result = 0;
};

void drawItem(const DialogRun& d, size_t i, bool focused) { drawDialogItem(d.items[i], d.x, d.y, focused); }

void moveFocus(DialogRun& d, size_t to) {
  if (to == d.focus) return;
  drawItem(d, d.focus, false);
  d.focus = to;
  d.redraw = true;
}

bool hits(const DialogRun& d, const DialogItem& item, const platform::MouseEvent& ev) {
  int X = d.x + item.x;
  return ev.row == d.y + item.y && ev.col >= X && ev.col < X + item.width;
}

// A click stands for the key that does the same on the item under it;
// movement only moves the focus.
std::optional<platform::Key> handleMouse(DialogRun& d, const platform::MouseEvent& ev) {
  bool press = ev.state & platform::MOUSE_LEFT;
  for (size_t i = 0; i < d.items.size(); ++i) {
    if (!hits(d, d.items[i], ev)) continue;
    moveFocus(d, i);
    if (press) return platform::charKey((d.items[i].flags & DLG_BUTTON) ? platform::CH_ENTER : CH_SPACE);
  }
  return std::nullopt;
}

void pressSpace(DialogRun& d) {
  DialogItem& item = d.items[d.focus];
  if (item.flags & DLG_RADIO) {
    for (auto& other : d.items)
      if ((other.flags & DLG_RADIO) && other.group == item.group) other.flags &= ~DLG_CHECKED;
    item.flags |= DLG_CHECKED;
    for (size_t i = 0; i < d.items.size(); ++i) drawItem(d, i, false);
  } else if (item.flags & DLG_CHECK) {
    item.flags ^= DLG_CHECKED;
  }
}

void handleKey(DialogRun& d, platform::Key key) {
  d.redraw = true;
  size_t n = d.items.size();
  if (platform::isExtended(key)) {
    if (key.scan == platform::SCAN_DOWN || key.scan == platform::SCAN_RIGHT) moveFocus(d, (d.focus + 1) % n);
    if (key.scan == platform::SCAN_UP || key.scan == platform::SCAN_LEFT) moveFocus(d, (d.focus + n - 1) % n);
    return;
  }
  if (key.ch == platform::CH_ESCAPE) {
    d.done = true;
    d.result = 0;
  } else if (key.ch == platform::CH_ENTER) {
    d.done = true;
    d.result = d.items[d.focus].value;
  } else if (key.ch == CH_SPACE) {
    pressSpace(d);
  }
}

void runLoop(DialogRun& d, bool timeout) {
  uint32_t idleSince = idleNowMs();
  const uint32_t screenSize = platform::resizeCount();
  while (!d.done) {
    if (platform::resizeCount() != screenSize) {
      // The screen is laid out anew: closed as by Escape.
      d.result = 0;
      break;
    }
    // The screen under the dialog stays current; what ran meanwhile was no idle time.
    if (keepUpInBox()) idleSince = idleNowMs();
    if (d.redraw) drawItem(d, d.focus, true);
    d.redraw = false;
    std::optional<platform::Key> key;
    if (auto ev = platform::readMouseEvent()) {
      if (ev->state & (platform::MOUSE_LEFT | platform::MOUSE_MOVE)) idleSince = idleNowMs();
      key = handleMouse(d, *ev);
    } else {
      key = platform::readKeyWithin(POLL_MS);
      if (key && platform::lastKeyPasted()) key.reset();  // pasted text is for fields, never a button
      if (key) idleSince = idleNowMs();
    }
    if (key)
      handleKey(d, *key);
    else if (timeout && idleLongerThan(idleSince, idleCloseMs()))
      d.done = true;
  }
}

}  // namespace

std::vector<DialogItem> okCancelButtons() {
  return {button("OK", 1, 0, platform::CH_ENTER), button("Cancel", 0, 20, platform::CH_ESCAPE)};
}

std::vector<DialogItem> okButton() { return {button("OK", 1, 0, platform::CH_ENTER)}; }

void drawDialogItem(const DialogItem& item, int x, int y, bool focused) {
  int X = x + item.x;
  int Y = y + item.y;
  uint8_t A = static_cast<uint8_t>(focused ? item.focusAttr : item.attr);
  if (item.flags & DLG_BUTTON)
    drawButton(item, X, Y, A, focused);
  else if (item.flags & (DLG_RADIO | DLG_CHECK))
    drawChoice(item, X, Y, A);
}

int runDialog(std::span<DialogItem> items, int x, int y, uint32_t flags) {
  DialogRun d{.items = items.first(itemCount(items)), .x = x, .y = y};
  for (size_t i = 0; i < d.items.size(); ++i) drawItem(d, i, false);
  if (!(flags & DLG_RUN) || d.items.empty()) return 0;
  platform::setMouseEventMask(platform::MOUSE_MASK_ALL);
  platform::flushMouse();
  runLoop(d, flags & DLG_TIMEOUT);
  platform::setMouseEventMask(platform::MOUSE_MASK_BUTTONS);
  return d.result;
}

int radioValue(std::span<const DialogItem> items, int group) {
  for (const auto& item : items.first(itemCount(items)))
    if ((item.flags & DLG_RADIO) && item.group == group && (item.flags & DLG_CHECKED)) return item.value;
  return -1;
}

}  // namespace talmir::ui
