// Key and mouse handling of a running selector, and choosing an entry.
#include <algorithm>

#include "ui/idle_clock.h"
#include "ui/list_internal.h"

namespace talmir::ui::detail {

namespace {

using namespace platform;

ListContext contextOf(const Selector& s) {
  ListContext c;
  c.items = s.items;
  c.count = static_cast<uint16_t>(s.shape.count);
  c.sel = static_cast<uint16_t>(s.pos.sel);
  c.barRow = static_cast<uint16_t>(s.pos.barRow);
  return c;
}

// Takes back what a callback or an action may have changed.
void takeBack(Selector& s, const ListContext& c) {
  if (c.items) s.items = c.items;
  s.shape.count = std::min<int>(c.count, static_cast<int>(s.items->size()));
  s.pos = afterListChange({c.sel, c.barRow}, s.shape);
}

void runCallback(Selector& s, uint32_t control, uint16_t& key, bool& ext) {
  if (!s.callback || !*s.callback || !(s.flags & control)) return;
  ListContext c = contextOf(s);
  c.key = key;
  c.ext = ext ? 1 : 0;
  c.control = control;
  (*s.callback)(c);
  takeBack(s, c);
  key = c.key;
  ext = c.ext != 0;
}

void runSubmenu(Selector& s, ListItem& item) {
  ListItems& submenu = *item.submenu;
  const int firstWidth = submenu.empty() ? 0 : static_cast<int>(submenu.front().text.size());
  int x = s.win.right + firstWidth > screen.cols ? s.win.left - firstWidth : s.win.right - 5;
  int y = s.win.top + s.pos.barRow + 2;
  const int h = measureMenu(submenu).height;
  if (h + y >= screen.rows) y = screen.rows - h;
  const uint8_t key = item.key;
  const uint8_t chosen = selectFromList(submenu, std::max(0, x), std::max(0, y), 0, s.colours, 0, "", "");
  if (chosen == 0) return;
  s.done = true;
  s.result = key;
  selectorShared.lastChoice = chosen;
}

void runAction(Selector& s) {
  // A copy: the action may replace or shrink the list that holds it.
  ListAction action = (*s.items)[s.pos.sel].action;
  ListContext c = contextOf(s);
  if (action) action(s.pos.sel, c);
  takeBack(s, c);
  if (!s.status.empty()) showStatus(s.status);
  if (s.shape.count == 0) {
    s.done = true;
    s.result = 0;
    return;
  }
  if (c.control & LIST_CONTROL_REDRAW)
    drawEntries(s);
  else
    showPosition(s);
}

void choose(Selector& s) {
  ListItem& item = (*s.items)[s.pos.sel];
  if (item.type == ENTRY_SUBMENU && item.submenu) {
    drawBar(s, true);
    runSubmenu(s, item);
  } else if (item.type == ENTRY_ACTION) {
    drawBar(s, true);
    runAction(s);
  } else {
    s.done = true;
    s.result = item.key;
    selectorShared.lastChoice = static_cast<uint16_t>(s.pos.sel);
    return;
  }
  // What ran in between may have changed the mouse mode and left events.
  setMouseEventMask(MOUSE_MASK_ALL);
  flushMouse();
}

void moveTo(Selector& s, ListPos next) {
  s.pos = next;
  showPosition(s);
}

void handleExtended(Selector& s, uint8_t scan) {
  auto separator = [&s](int index) { return isSeparatorAt(s, index); };
  switch (scan) {
    case SCAN_DOWN:
      moveTo(s, moveDown(s.pos, s.shape, separator));
      break;
    case SCAN_UP:
      moveTo(s, moveUp(s.pos, s.shape, separator));
      break;
    case SCAN_PGDN:
      moveTo(s, pageDown(s.pos, s.shape));
      break;
    case SCAN_PGUP:
      moveTo(s, pageUp(s.pos, s.shape));
      break;
    case SCAN_HOME:
      moveTo(s, home(s.shape));
      break;
    case SCAN_END:
      moveTo(s, end(s.shape));
      break;
    default:
      break;
  }
}

void handleHotKey(Selector& s, uint8_t ch) {
  for (int i = 0; i < s.shape.count; ++i) {
    if ((*s.items)[i].key != ch || isSeparatorAt(s, i)) continue;
    moveTo(s, jumpTo(i, s.shape));
    drawBar(s, true);
    choose(s);
    return;
  }
}

void handleCharacter(Selector& s, uint8_t ch, bool hotKeysAllowed) {
  if (ch == CH_ESCAPE) {
    s.done = true;
    s.result = 0;
  } else if (ch == CH_ENTER) {
    choose(s);
  } else if (ch == ' ') {
    if (s.flags & LIST_MARKING) (*s.items)[s.pos.sel].marked ^= 1;
  } else if (hotKeysAllowed && !(s.flags & LIST_TITLE)) {
    handleHotKey(s, ch);
  }
}

}  // namespace

void processKey(Selector& s, uint16_t key, bool ext, bool hotKeysAllowed) {
  s.lastActivity = idleNowMs();
  s.redraw = true;
  drawBar(s, false);
  runCallback(s, LIST_PRE_KEY, key, ext);
  if (s.shape.count > 0) {
    if (ext)
      handleExtended(s, static_cast<uint8_t>(key));
    else
      handleCharacter(s, static_cast<uint8_t>(key), hotKeysAllowed);
  }
  if (s.shape.count > 0) {
    if (s.flags & LIST_COUNTER) drawCounter(s);
    runCallback(s, LIST_POST_KEY, key, ext);
  }
  if (s.shape.count == 0) {
    // A list left without entries has nothing to choose from.
    s.done = true;
    s.result = 0;
  }
  // Idle time is time spent waiting for a key: what the key opened does not count.
  s.lastActivity = idleNowMs();
}

namespace {

// Moves the bar as that many Down or Up keys would, but never round the end
// of a list that does not scroll.
void scrollByWheel(Selector& s, bool down) {
  for (int i = 0; i < WHEEL_ROWS && !s.done && s.shape.count > 0; ++i) {
    if (down ? s.pos.sel >= s.shape.count - 1 : s.pos.sel <= 0) break;
    processKey(s, down ? SCAN_DOWN : SCAN_UP, true);
  }
}

}  // namespace

bool pollMouse(Selector& s) {
  const bool mouseSelect = s.flags & LIST_MOUSE_SELECT;
  while (!s.done) {
    const std::optional<MouseEvent> event = readMouseEvent();
    if (!event) return false;
    const ListClick click = classifyListClick(*event, s.win, s.shape.height, mouseSelect);
    if (click.kind == ListClickKind::NotOurs) return false;
    if (click.kind == ListClickKind::Ignored) continue;
    if (click.kind == ListClickKind::Wheel) {
      scrollByWheel(s, click.wheelDown);
      return true;
    }
    if (click.kind == ListClickKind::Key) {
      processKey(s, click.ch ? click.ch : click.scan, click.ch == 0);
      return true;
    }
    // Inside: only rows that show an entry other than a separator count.
    const int index = firstShown(s.pos) + click.row;
    if (click.row >= s.shape.height || index >= s.shape.count || isSeparatorAt(s, index)) continue;
    if (!click.choose && !click.moveBar) continue;
    s.lastActivity = idleNowMs();
    drawBar(s, false);
    s.pos = {index, click.row};
    s.redraw = true;
    if (click.choose) processKey(s, CH_ENTER, false);
    return true;
  }
  return false;
}

}  // namespace talmir::ui::detail
