// The dialog engine: rows of push buttons, radio buttons and check boxes run
// with keyboard and mouse, and the two button rows every message box uses.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace talmir::ui {

// DialogItem.flags
constexpr uint32_t DLG_BUTTON = 0x01;
constexpr uint32_t DLG_RADIO = 0x02;
constexpr uint32_t DLG_CHECK = 0x04;
constexpr uint32_t DLG_CHECKED = 0x80;  // state of a radio button or check box

// runDialog flags; 0 only draws the items.
constexpr uint32_t DLG_RUN = 0x01;
constexpr uint32_t DLG_TIMEOUT = 0x02;  // the idle close (ui/idle_clock.h) ends the dialog with 0

constexpr size_t DIALOG_LABEL_MAX = 49;
constexpr uint16_t DIALOG_BUTTON_WIDTH_MAX = 39;

// One element of a dialog. A dialog is a span of them; an item with an empty
// label ends it early. The caller's array keeps the checked states, so a
// dialog shown again starts as it was left.
struct DialogItem {
  std::string label;
  uint16_t width = 0;  // columns of a button; the mouse hits X .. X + width - 1
  uint16_t value = 0;  // returned when Enter is pressed on this item
  uint16_t attr = 0;
  uint16_t focusAttr = 0;
  uint16_t shadow = 0;  // low four bits: the shadow's foreground; 0 = none
  int16_t x = 0;        // offsets from the dialog origin
  int16_t y = 0;
  uint8_t keyCode = 0;  // kept for the callers; the engine does not read it
  int16_t group = 0;    // radio group
  uint32_t flags = 0;
};

// OK (value 1) and, 20 columns to its right, Cancel (value 0).
std::vector<DialogItem> okCancelButtons();
// OK (value 1) alone.
std::vector<DialogItem> okButton();

void drawDialogItem(const DialogItem& item, int x, int y, bool focused);

// Draws the items at origin (x, y); with DLG_RUN runs them until Enter (the
// focused item's value) or Escape (0). Arrows move the focus with wrap-around,
// Space sets a radio button or toggles a check box, a left click acts as
// Enter on a button and as Space on the others.
int runDialog(std::span<DialogItem> items, int x, int y, uint32_t flags);

// The value of the first checked radio button of `group`, -1 when none.
int radioValue(std::span<const DialogItem> items, int group);

}  // namespace talmir::ui
