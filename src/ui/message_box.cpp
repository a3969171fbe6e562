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

// A piece of text too long for the screen is broken after a blank or a
// "/" (a path stays readable), else where the row ends.
void wrapInto(std::string line, size_t most, std::vector<std::string>& lines) {
  while (line.size() > most) {
    size_t cut = line.find_last_of(" /", most - 1);
    cut = cut == std::string::npos || cut < most / 2 ? most : cut + 1;
    std::string head = line.substr(0, cut);
    while (!head.empty() && head.back() == ' ') head.pop_back();
    lines.push_back(head);
    const size_t next = line.find_first_not_of(' ', cut);
    line.erase(0, next == std::string::npos ? line.size() : next);
  }
  if (!line.empty()) lines.push_back(line);
}

// A line wider than the inside would spill over the frame and stay on the
// screen after the box closes: widen the box, within the screen, and break
// what still does not fit into more rows.
int fittingWidth(int width, std::vector<std::string>& lines) {
  const int limit = std::max(screen.cols - 1, 8);
  std::vector<std::string> wrapped;
  for (auto& line : lines) wrapInto(line, size_t(limit - 4), wrapped);
  lines = std::move(wrapped);
  size_t longest = 0;
  for (const auto& line : lines) longest = std::max(longest, line.size());
  if (static_cast<int>(longest) + 1 > width) width = std::min(static_cast<int>(longest) + 4, limit);
  return std::min(width, limit);
}

}  // namespace

int messageBox(std::string_view title, std::string_view text, int width, int height, int type) {
  text = text.substr(0, MESSAGE_TEXT_MAX);
  const int pieces = static_cast<int>(std::count(text.begin(), text.end(), '|')) + 1;
  std::vector<std::string> lines = splitLines(text);
  const int unwrapped = static_cast<int>(lines.size());
  width = fittingWidth(width, lines);
  // Rows for the lines the wrapping added, within the screen.
  if (height == 0) height = pieces + 3;
  height = std::max(height, static_cast<int>(lines.size()) - unwrapped + pieces + 3);
  height = std::min(height, std::max(screen.rows - 4, 4));
  lines.resize(std::min<size_t>(lines.size(), size_t(std::max(height - 3, 1))));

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
