#include "packet_screens/message_viewer.h"

#include "packets/message_wrap.h"
#include "ui/edit_line.h"
#include "ui/text_editor.h"
#include "ui/window.h"

namespace talmir::packets {

namespace {

constexpr uint8_t TEXT_ATTR = 0x71;

ui::Window headerWindow() {
  return ui::Window{.left = 0,
                    .top = 1,
                    .right = static_cast<uint16_t>(ui::screen.cols - 1),
                    .bottom = 6,
                    .fillAttr = 0x4F,
                    .frameAttr = 0x4E,
                    .frameStyle = ui::BOX_DOUBLE};
}

ui::Window textWindow() {
  return ui::Window{.left = 0,
                    .top = 7,
                    .right = static_cast<uint16_t>(ui::screen.cols - 1),
                    .bottom = static_cast<uint16_t>(ui::screen.rows - 2),
                    .fillAttr = 0x07,
                    .frameAttr = 0x0B,
                    .frameStyle = ui::BOX_SINGLE};
}

// Texts stop before the right frame.
void writeInside(const ui::Window& w, int dx, int dy, std::string_view label, std::string_view text) {
  int room = w.right - w.left - dx;
  std::string line = std::string(label) + std::string(text);
  if (room > 0) ui::writeInWindow(w, dx, dy, line.substr(0, static_cast<size_t>(room)), 0);
}

void showHeaderTexts(const ui::Window& w, const PacketIndex& index, const MessageEntry& message) {
  ui::writeTitle(w, "MESSAGE VIEWER", false);
  writeInside(w, 2, 2, "FROM: ", fromUserOf(index, message));
  writeInside(w, 2, 3, "TO:   ", toUserOf(index, message));
  writeInside(w, 2, 4, "SUBJ: ", subjectOf(index, message));
  writeInside(w, 57, 2, "", dateOf(index, message));
}

}  // namespace

bool showMessage(const ByteSource& source, const PacketIndex& index, const MessageEntry& message) {
  std::string text;
  if (!readMessageText(source, message, text)) return false;
  ui::Window header = headerWindow();
  ui::Window body = textWindow();
  const int width = ui::screen.cols - 2;
  ui::TextBlock block;
  block.lines = wrapMessageText(text, width);
  // Every row is shown, however long the text: the block is as large as it needs.
  block.maxLines = block.lines.size();
  block.maxLineLen = static_cast<size_t>(width);
  ui::openWindow(header);
  showHeaderTexts(header, index, message);
  ui::openWindow(body);
  ui::showStatus(MESSAGE_STATUS_TEXT);
  ui::editText(body, block, TEXT_ATTR, ui::FIELD_READ_ONLY);
  ui::closeWindow(body);
  ui::closeWindow(header);
  return true;
}

}  // namespace talmir::packets
