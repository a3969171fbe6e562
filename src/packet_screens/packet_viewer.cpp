#include "packet_screens/packet_viewer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "config/settings.h"
#include "core/result_codes.h"
#include "core/system_error.h"
#include "core/text.h"
#include "packet_screens/message_list.h"
#include "packet_screens/message_viewer.h"
#include "packets/packet_file.h"
#include "packets/packet_index.h"
#include "packets/packet_rewrite.h"
#include "ui/colours.h"
#include "ui/list_selector.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace talmir::packets {

namespace {

// The list stands one column in from each screen edge; its frame, mark
// column and the blank before the frame take four more.
constexpr int LIST_FRAME_COLUMNS = 6;

ui::Window packetWindow() {
  return ui::Window{.left = 1,
                    .top = 2,
                    .right = static_cast<uint16_t>(ui::screen.cols - 2),
                    .bottom = 10,
                    .fillAttr = 0x47,
                    .frameAttr = 0x4E,
                    .frameStyle = ui::BOX_DOUBLE};
}

// What could not be read as a whole packet, or "" for a sound one.
std::string damageNote(const PacketIndex& index) {
  char text[96];
  switch (index.end) {
    case PacketEnd::CUT_SHORT:
      std::snprintf(text, sizeof text, "Damaged: the data ends inside message %zu",
                    index.messages.size() - 1);
      return text;
    case PacketEnd::MISSING:
      return "Damaged: the end marker is missing";
    case PacketEnd::MARKER:
      if (index.size <= index.endOffset + PACKET_END_SIZE) return "";
      std::snprintf(text, sizeof text, "%llu bytes after the end marker are not shown",
                    static_cast<unsigned long long>(index.size - index.endOffset - PACKET_END_SIZE));
      return text;
  }
  return "";
}

void showPacketHeader(const ui::Window& w, const std::string& path, const PacketIndex& index) {
  const int cols = ui::screen.cols;
  ui::writeTitle(w, "PACKET VIEWER", false);
  std::string shown = path;
  core::shortenPath(shown, cols - 20);
  ui::writeInWindow(w, 17, 0, shown, 0x4E);
  ui::writeInWindow(w, 2, 2, packetFromLine(index.header), 0);
  ui::writeInWindow(w, 2, 4, packetCreatedLine(index.header), 0);
  char text[96];
  std::snprintf(text, sizeof text, "Packet contains %zu messages in %llu bytes", index.messages.size(),
                static_cast<unsigned long long>(index.size));
  ui::writeInWindow(w, 2, 6, text, 0);
  ui::writeInWindow(w, 2, 7, damageNote(index), 0);
  if (index.header.hasPassword) ui::writeInWindow(w, cols - 24, 2, "Password: ********", 0);
}

std::vector<bool> markedRows(const ui::ListItems& rows, bool& any) {
  std::vector<bool> marked(rows.size());
  any = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    marked[i] = (rows[i].marked & 1) != 0;
    any = any || marked[i];
  }
  return marked;
}

int deleteMarked(const OpenPacket& packet, const PacketIndex& index, const ui::ListItems& rows,
                 DeletedMessages* deleted) {
  bool any = false;
  std::vector<bool> marked = markedRows(rows, any);
  if (!any || ui::messageBox("WARNING", DELETE_QUESTION, 60, 0, ui::MSG_QUESTION) != 1) return 0;
  int result = deleteMessages(packet, index, marked);
  switch (result) {
    case REWRITE_DONE:
    case REWRITE_REMOVED:
      if (deleted)
        *deleted = DeletedMessages{static_cast<size_t>(std::count(marked.begin(), marked.end(), true)),
                                   index.messages.size(), result == REWRITE_REMOVED};
      return PACKET_CHANGED;
    case REWRITE_CHANGED:
      ui::messageBox("WARNING", PACKET_CHANGED_TEXT, 60, 0, ui::MSG_NOTICE);
      return 0;
    default:
      ui::messageBox("WARNING", core::failureText(core::RC_FILE_PROBLEM), 60, 0, ui::MSG_NOTICE);
      return 0;
  }
}

}  // namespace

std::string deletedMessagesText(const DeletedMessages& deleted, const std::string& packetName) {
  std::string text = std::to_string(deleted.count) + " of " + std::to_string(deleted.of) + " in " + packetName;
  return deleted.packetRemoved ? text + " (none left: the packet is removed)" : text;
}

int viewPacket(const std::string& path, DeletedMessages* deleted) {
  OpenPacket packet;
  if (openPacket(path, packet) != core::RC_OK) return core::RC_FILE_PROBLEM;
  const ByteSource source = sourceOf(packet);
  PacketIndex index;
  int indexed = indexPacket(source, index);
  if (indexed == INDEX_NO_HEADER) return 0;
  if (indexed != INDEX_OK) return core::RC_FILE_PROBLEM;

  ui::Window w = packetWindow();
  ui::openWindow(w);
  showPacketHeader(w, path, index);
  const charset::Charset fallback = config::settings.messageCharset;
  const int width = ui::screen.cols - LIST_FRAME_COLUMNS;
  ui::ListItems rows = messageListRows(index, width, fallback, [&](int i, ui::ListContext&) {
    showMessage(source, index, index.messages[static_cast<size_t>(i)], fallback);
  });
  const char* title = listColumns(index, width).area ? ECHO_LIST_TITLE : MESSAGE_LIST_TITLE;
  if (rows.empty())
    ui::messageBox("Information", "No messages found", 40, 0, ui::MSG_NOTICE);
  else
    ui::selectFromList(rows, w.left, w.bottom + 1, ui::screen.rows - 15, ui::colourSets.menu,
                       ui::LIST_TITLE | ui::LIST_MARKING | ui::LIST_UTF8 | ui::LIST_VIEWER, title,
                       PACKET_LIST_STATUS_TEXT);
  int result = deleteMarked(packet, index, rows, deleted);
  ui::closeWindow(w);
  return result;
}

}  // namespace talmir::packets
