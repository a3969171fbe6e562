#include "ui/input_dialog.h"

#include <algorithm>

#include "ui/colours.h"
#include "ui/edit_line.h"
#include "ui/window.h"

namespace talmir::ui {

namespace {

constexpr int DIALOG_WIDTH_MAX = 78;

// Columns the button row takes from its origin: the right end of the
// rightmost button.
int buttonRowWidth(std::span<const DialogItem> buttons) {
  int width = 0;
  for (const auto& b : buttons) {
    if (b.label.empty()) break;
    width = std::max(width, b.x + b.width);
  }
  return width;
}

}  // namespace

int inputDialog(std::string_view title, std::string_view prompt, std::string& buffer, int maxLen, int width,
                std::span<DialogItem> buttons, uint32_t flags) {
  if (width == 0) width = maxLen;
  int promptLen = static_cast<int>(prompt.size());
  int W = width + promptLen + 6;
  int B = buttonRowWidth(buttons);
  bool hasButtons = B > 0;
  if (hasButtons) W = std::max(W, B + 4);
  if (W > DIALOG_WIDTH_MAX) {
    width = std::max(width - (W - DIALOG_WIDTH_MAX), 1);
    W = DIALOG_WIDTH_MAX;
  }

  Window w;
  w.right = static_cast<uint16_t>(W);
  w.bottom = 8;
  w.fillAttr = mainColour(11);
  w.frameAttr = mainColour(12);
  w.frameStyle = BOX_SINGLE;
  centreWindow(w);
  openWindow(w);
  writeTitle(w, title, false);
  writeInWindow(w, 2, 2, prompt, 0);
  int bx = (screen.cols - B) / 2;
  int by = w.bottom - 2;
  if (hasButtons) runDialog(buttons, bx, by, 0);

  int result = editLine(w.left + promptLen + 4, w.top + 2, buffer, maxLen, width, mainColour(13), flags);
  if (result != END_CANCEL && hasButtons) result = runDialog(buttons, bx, by, DLG_RUN);
  closeWindow(w);
  return result;
}

}  // namespace talmir::ui
