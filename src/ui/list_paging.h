// The selector's bar arithmetic: where the selection and the bar row go for
// each movement key. Pure functions of the position and the list's shape.
#pragma once

#include <cstdint>
#include <functional>

#include "terminal/console.h"
#include "ui/window.h"

namespace talmir::ui {

struct ListPos {
  int sel = 0;     // selected entry
  int barRow = 0;  // its visible row; the window shows entries from sel - barRow
  bool operator==(const ListPos&) const = default;
};

inline int firstShown(ListPos p) { return p.sel - p.barRow; }

struct ListShape {
  int count = 0;
  int height = 0;        // visible rows
  bool scrolls = false;  // false: every entry is visible and Up/Down wrap
};

using IsSeparator = std::function<bool(int index)>;

// Down and Up step over one separator.
ListPos moveDown(ListPos p, const ListShape& s, const IsSeparator& isSeparator);
ListPos moveUp(ListPos p, const ListShape& s, const IsSeparator& isSeparator);
ListPos pageDown(ListPos p, const ListShape& s);
ListPos pageUp(ListPos p, const ListShape& s);
ListPos home(const ListShape& s);
ListPos end(const ListShape& s);
// An entry chosen by its hot letter: on its own row when it fits the first
// page, else on the last row.
ListPos jumpTo(int index, const ListShape& s);
// The start position of LIST_INITIAL, kept inside the list and the window.
ListPos initialPos(int index, const ListShape& s);
// After an action changed the list: the selection back inside it and the bar
// never above the first row.
ListPos afterListChange(ListPos p, const ListShape& s);

// What a mouse event means to a running selector.
enum class ListClickKind {
  NotOurs,  // an event the selector does not take; it stops reading events
  Ignored,  // taken, nothing happens
  Key,      // stands for a key (scan code, or Escape as a character)
  Inside,   // on a visible row of the list
  Wheel,    // a notch of the wheel, wherever the pointer is
};

// Entries one notch of the wheel moves the bar.
constexpr int WHEEL_ROWS = 3;

struct ListClick {
  ListClickKind kind = ListClickKind::NotOurs;
  uint8_t ch = 0;       // Key: a character key, or 0 for an extended one
  uint8_t scan = 0;     // Key: the scan code when ch is 0
  int row = 0;          // Inside: visible row
  bool choose = false;  // Inside: the select button
  bool moveBar = false;
  bool wheelDown = false;  // Wheel: down the list, else up
};

ListClick classifyListClick(const platform::MouseEvent& event, const Window& w, int height,
                            bool mouseSelectMode);

}  // namespace talmir::ui
