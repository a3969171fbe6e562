#include "views/flow_file_list.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bundle_screens/bundle_viewer.h"
#include "charset/char_width.h"
#include "bundle_screens/text_file_editor.h"
#include "core/result_codes.h"
#include "core/system_error.h"
#include "core/text.h"
#include "outbound/layout.h"
#include "outbound/mail_log.h"
#include "packet_screens/packet_viewer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "ui/colours.h"
#include "ui/list_selector.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace talmir::views {

namespace {

constexpr size_t SHORTEST_LINE = 4;  // line end included

bool isMarker(char c) { return c == '^' || c == '#' || c == '~' || c == '!' || c == '@'; }

// The lines of at least four characters (line end included), each cut at
// its first ";", CR or LF.
std::vector<std::string> listedLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    size_t next = end == std::string::npos ? text.size() : end + 1;
    if (next - pos >= SHORTEST_LINE) {
      std::string line = text.substr(pos, next - pos);
      lines.push_back(line.substr(0, line.find_first_of(";\r\n")));
    }
    pos = next;
  }
  return lines;
}

std::string listTitle(int cols) {
  std::string title = std::string(8, '\xC4') + " FileName ";
  if (static_cast<int>(title.size()) < cols - 26) title.resize(static_cast<size_t>(cols - 26), '\xC4');
  return title + "\xC4 Size \xC4\xC4 Date \xC4\xC4";
}

bool isTicName(const std::string& path) {
  return path.size() >= 3 && core::equalsIgnoringCase(path.substr(path.size() - 3), "tic");
}

bool isPacketName(const std::string& path) {
  return path.size() >= 3 && core::equalsIgnoringCase(path.substr(path.size() - 3), "pkt");
}

void openListedFile(const std::string& path, const ftn::FtnAddress& node) {
  const int cols = ui::screen.cols, rows = ui::screen.rows;
  if (isPacketName(path)) {
    packets::DeletedMessages deleted;
    int result = packets::viewPacket(path, &deleted);
    if (result == core::RC_FILE_PROBLEM)
      ui::messageBox("WARNING", core::failureText(core::RC_FILE_PROBLEM), 60, 0, ui::MSG_NOTICE);
    if (result == packets::PACKET_CHANGED)
      outbound::logMailChange("Deleted", node, " messages", packets::deletedMessagesText(deleted, path));
  } else if (isTicName(path)) {
    bundles::editTextFile(path, {5, 5, cols - 10, rows - 10, 0x17, 0x1F, 0x71}, true);
  } else if (outbound::classifyOutboundFile(path) == outbound::CLASS_BUNDLE) {
    bundles::viewBundle(path, &node);
  }
}

}  // namespace

std::string pathOfFlowLine(std::string_view line) {
  if (!line.empty() && isMarker(line[0])) line.remove_prefix(1);
  return std::string(line);
}

std::string flowListRow(std::string_view line, int cols) {
  const int width = std::max(cols - 29, 1);
  char text[512];
  auto info = platform::fileInfo(pathOfFlowLine(line));
  // The name is UTF-8, as the file system holds it: cut and padded in columns.
  const std::string shown = charset::fitUtf8(line, width);
  if (!info || info->isDirectory) {
    std::snprintf(text, sizeof text, " %10s  %10s", "-", "-");
  } else {
    platform::LocalDateTime date = platform::localDateTimeFromEpoch(info->modifiedSeconds);
    std::snprintf(text, sizeof text, " %10llu  %02d.%02d.%04d", static_cast<unsigned long long>(info->size),
                  date.day, date.month, date.year);
  }
  return shown + text;
}

void showFlowFileList(const std::string& path, const ftn::FtnAddress& node) {
  std::string text;
  platform::readWholeFile(path, text);
  std::vector<std::string> lines = listedLines(text);
  if (lines.empty()) {
    ui::messageBox("Information", "File is empty", 40, 0, ui::MSG_NOTICE);
    return;
  }
  ui::ListItems rows;
  for (const auto& line : lines) {
    ui::ListItem& row = rows.emplace_back();
    row.text = flowListRow(line, ui::screen.cols);
    row.type = ui::ENTRY_ACTION;
    row.action = [&lines, &node](int index, ui::ListContext&) {
      openListedFile(pathOfFlowLine(lines[static_cast<size_t>(index)]), node);
    };
  }
  ui::selectFromList(rows, 1, 1, 15, ui::FILE_COLOURS, ui::LIST_TITLE | ui::LIST_CENTRE | ui::LIST_UTF8,
                     listTitle(ui::screen.cols), FLOW_LIST_STATUS_TEXT);
}

}  // namespace talmir::views
