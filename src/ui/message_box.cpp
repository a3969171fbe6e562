#include "ui/message_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ui/dialogs.h"
#include "ui/window.h"

namespace talmir::ui {

namespace {

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t bar = std::min(text.find('|', start), text.size());
    if (bar > start) lines.emplace_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  return lines;
}

// A line wider than the inside would spill over the frame and stay on the
// screen after the box closes: widen the box, within the screen, and cut
// what still does not fit.
int fittingWidth(int width, std::vector<std::string>& lines) {
  size_t longest = 0;
  for (const auto& line : lines) longest = std::max(longest, line.size());
  int limit = std::max(screen.cols - 1, 2);
  if (static_cast<int>(longest) + 1 > width) width = std::min(static_cast<int>(longest) + 4, limit);
  for (auto& line : lines)
    if (static_cast<int>(line.size()) > width - 1) line.resize(width - 1);
  return width;
}

}  // namespace

int messageBox(std::string_view title, std::string_view text, int width, int height, int type) {
  text = text.substr(0, MESSAGE_TEXT_MAX);
  if (height == 0) height = static_cast<int>(std::count(text.begin(), text.end(), '|')) + 4;
  std::vector<std::string> lines = splitLines(text);
  width = fittingWidth(width, lines);

  Window w;
  w.top = 9;
  w.right = static_cast<uint16_t>(width);
  w.bottom = static_cast<uint16_t>(height + 11);
  w.fillAttr = w.frameAttr = 0x1E;
  w.frameStyle = BOX_SINGLE;
  centreWindow(w);
  openWindow(w);
  writeTitle(w, title, false);
  for (size_t i = 0; i < lines.size(); ++i) writeCentred(w, 2 + static_cast<int>(i), lines[i], 0);

  bool question = type == MSG_QUESTION;
  std::vector<DialogItem> buttons = question ? okCancelButtons() : okButton();
  int result = runDialog(buttons, screen.cols / 2 - (question ? 15 : 5), w.bottom - 2, DLG_RUN);
  closeWindow(w);
  return question ? result : 0;
}

}  // namespace talmir::ui
