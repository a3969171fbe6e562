#include "ui/list_paging.h"

#include <algorithm>

namespace talmir::ui {

namespace {

ListPos stepDown(ListPos p, const ListShape& s) {
  if (p.sel < s.count - 1) {
    ++p.sel;
    if (p.barRow < s.height - 1) ++p.barRow;
  } else if (!s.scrolls) {
    p = {0, 0};
  }
  return p;
}

ListPos stepUp(ListPos p, const ListShape& s) {
  if (p.sel > 0) {
    --p.sel;
    if (p.barRow > 0) --p.barRow;
  } else if (!s.scrolls) {
    p = {s.count - 1, s.count - 1};
  }
  return p;
}

}  // namespace

ListPos moveDown(ListPos p, const ListShape& s, const IsSeparator& isSeparator) {
  ListPos next = stepDown(p, s);
  if (next != p && isSeparator(next.sel)) next = stepDown(next, s);
  return next;
}

ListPos moveUp(ListPos p, const ListShape& s, const IsSeparator& isSeparator) {
  ListPos next = stepUp(p, s);
  if (next != p && isSeparator(next.sel)) next = stepUp(next, s);
  return next;
}

ListPos pageDown(ListPos p, const ListShape& s) {
  if (p.sel + s.height < s.count) return {p.sel + s.height - 1, p.barRow};
  return end(s);
}

ListPos pageUp(ListPos p, const ListShape& s) {
  if (p.sel > s.height) {
    const int sel = p.sel - (s.height - 1);
    return {sel, std::min(p.barRow, sel)};
  }
  return home(s);
}

ListPos home(const ListShape&) { return {0, 0}; }

ListPos end(const ListShape& s) {
  if (s.count > s.height) return {s.count - 1, s.height - 1};
  return {s.count - 1, s.count - 1};
}

ListPos jumpTo(int index, const ListShape& s) {
  if (index < s.height) return {index, index};
  return {index, s.height - 1};
}

ListPos initialPos(int index, const ListShape& s) {
  index = std::clamp(index, 0, std::max(0, s.count - 1));
  return {index, std::min(index, std::max(0, s.height - 1))};
}

ListPos afterListChange(ListPos p, const ListShape& s) {
  if (s.count <= 0) return {0, 0};
  if (p.sel >= s.count) {
    const int back = p.sel - (s.count - 1);
    p.sel -= back;
    p.barRow = std::max(0, p.barRow - back);
  }
  p.barRow = std::clamp(p.barRow, 0, std::min(p.sel, std::max(0, s.height - 1)));
  return p;
}

ListClick classifyListClick(const platform::MouseEvent& event, const Window& w, int height,
                            bool mouseSelectMode) {
  using namespace platform;
  const uint16_t selectButton = mouseSelectMode ? MOUSE_RIGHT : MOUSE_LEFT;
  const uint16_t moveButton = MOUSE_LEFT;
  const bool press = event.state & (selectButton | moveButton);
  const bool movement = !mouseSelectMode && (event.state & MOUSE_MOVE);
  if (event.state & MOUSE_WHEEL)
    return {.kind = ListClickKind::Wheel, .wheelDown = (event.state & MOUSE_WHEEL_DOWN) != 0};
  if (!press && !movement) return {};

  ListClick click;
  click.kind = ListClickKind::Ignored;
  const int row = event.row;
  const int col = event.col;
  if (col <= w.left || col > w.right || row < w.top || row > w.bottom) {
    if (press) click = {ListClickKind::Key, CH_ESCAPE, 0};
    return click;
  }
  if (col == w.right) {
    if (!(event.state & MOUSE_LEFT)) return click;
    click.kind = ListClickKind::Key;
    if (row == w.top + 1)
      click.scan = SCAN_UP;
    else if (row == w.bottom - 1)
      click.scan = SCAN_DOWN;
    else if (row > w.top + height / 2)
      click.scan = SCAN_PGDN;
    else
      click.scan = SCAN_PGUP;
    return click;
  }
  if (row > w.top && row < w.bottom) {
    click.kind = ListClickKind::Inside;
    click.row = row - w.top - 1;
    click.choose = event.state & selectButton;
    click.moveBar = mouseSelectMode ? (event.state & moveButton) != 0 : movement;
  }
  return click;
}

}  // namespace talmir::ui
