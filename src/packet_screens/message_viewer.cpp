#include "packet_screens/message_viewer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "charset/char_width.h"
#include "charset/cp437.h"
#include "charset/utf8.h"
#include "packets/message_wrap.h"
#include "packets/text_search.h"
#include "terminal/console.h"
#include "ui/edit_line.h"
#include "ui/idle_clock.h"
#include "ui/main_queue.h"
#include "ui/window.h"

namespace talmir::packets {

namespace {

constexpr uint8_t TEXT_ATTR = 0x71;
constexpr uint8_t CONTROL_ATTR = 0x78;  // kludge lines, when shown: grey on grey
constexpr uint8_t MATCH_ATTR = 0x4F;
constexpr uint8_t HEADER_ATTR = 0x4F;
constexpr uint8_t SEARCH_ATTR = 0x1F;
constexpr int POLL_MS = 50;
constexpr int SEARCH_MAX = 60;

ui::Window headerWindow() {
  return ui::Window{.left = 0,
                    .top = 1,
                    .right = static_cast<uint16_t>(ui::screen.cols - 1),
                    .bottom = 6,
                    .fillAttr = HEADER_ATTR,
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

std::u32string asciiText(std::string_view text) { return std::u32string(text.begin(), text.end()); }

// A label and a decoded value inside the window from dx, never over its
// right frame or past `columns`.
void writeField(const ui::Window& w, int dx, int dy, std::string_view label, const std::u32string& value,
                int columns) {
  const int room = std::min(columns, w.right - w.left - dx);
  if (room <= 0) return;
  std::u32string text = asciiText(label);
  for (char32_t c : value) text += shownChar(c);
  platform::writeTextAtt(w.top + dy, w.left + dx, text, HEADER_ATTR, room);
}

struct Viewer {
  std::vector<MessageLine> lines;
  bool showControl = false;
  std::vector<std::u32string> rows;
  std::vector<bool> controlRows;  // the rows of control lines
  size_t top = 0;
  std::u32string search;
  std::optional<TextMatch> match;
  std::string status = MESSAGE_STATUS_TEXT;
  ui::Window body;
  int width = 0;
  int height = 0;
  bool done = false;
};

void layOut(Viewer& v) {
  v.rows.clear();
  v.controlRows.clear();
  for (const MessageLine& line : v.lines) {
    if (line.control && !v.showControl) continue;
    for (std::u32string& row : wrapLine(line.text, v.width)) {
      v.rows.push_back(std::move(row));
      v.controlRows.push_back(line.control);
    }
  }
  v.match.reset();
}

size_t lastTop(const Viewer& v) {
  return v.rows.size() > static_cast<size_t>(v.height) ? v.rows.size() - v.height : 0;
}

void drawRow(const Viewer& v, int y) {
  const size_t r = v.top + y;
  const int row = v.body.top + 1 + y;
  const int col = v.body.left + 1;
  const std::u32string empty;
  const std::u32string& text = r < v.rows.size() ? v.rows[r] : empty;
  const uint8_t attr = r < v.rows.size() && v.controlRows[r] ? CONTROL_ATTR : TEXT_ATTR;
  int used = platform::writeTextAtt(row, col, text, attr, v.width);
  if (used < v.width) platform::writeCharStrAtt(row, col + used, std::string(v.width - used, ' '), attr);
  if (v.match && v.match->row == r) {
    std::u32string_view before = std::u32string_view(text).substr(0, v.match->at);
    int at = charset::textColumns(before);
    platform::writeTextAtt(row, col + at, std::u32string_view(text).substr(v.match->at, v.search.size()),
                           MATCH_ATTR, v.width - at);
  }
}

void draw(const Viewer& v) {
  for (int y = 0; y < v.height; ++y) drawRow(v, y);
  ui::showStatus(v.status);
}

// Brings a found row into sight, a few rows below the top where it can.
void showMatch(Viewer& v) {
  if (!v.match) return;
  const size_t r = v.match->row;
  if (r >= v.top && r < v.top + v.height) return;
  v.top = std::min(r > 2 ? r - 2 : 0, lastTop(v));
}

void findNext(Viewer& v) {
  if (v.search.empty()) return;
  std::optional<TextMatch> after = v.match;
  if (!after && v.top > 0) after = TextMatch{v.top - 1, v.rows.empty() ? 0 : v.rows[v.top - 1].size()};
  v.match = findInRows(v.rows, v.search, after);
  showMatch(v);
  std::string needle;
  for (char32_t c : v.search) needle += static_cast<char>(charset::unicodeToCp437(c).value_or('?'));
  v.status = v.match ? MESSAGE_STATUS_TEXT : "Not found: " + needle;
}

void askSearch(Viewer& v) {
  const int row = ui::screen.rows - 1;
  std::string typed;
  ui::showStatus(SEARCH_PROMPT);
  const int column = static_cast<int>(std::string_view(SEARCH_PROMPT).size());
  const int width = std::min(SEARCH_MAX, ui::screen.cols - column - 1);
  int end = ui::editLine(column, row, typed, SEARCH_MAX, width, SEARCH_ATTR, ui::FIELD_UTF8);
  if (end != ui::END_ENTER || typed.empty()) return;
  v.search = charset::decodeUtf8(typed);
  v.match.reset();
  findNext(v);
}

void handleKey(Viewer& v, platform::Key key) {
  const size_t page = static_cast<size_t>(std::max(v.height, 1));
  if (platform::isExtended(key)) {
    switch (key.scan) {
      case platform::SCAN_DOWN:
        v.top = std::min(v.top + 1, lastTop(v));
        break;
      case platform::SCAN_UP:
        v.top = v.top > 0 ? v.top - 1 : 0;
        break;
      case platform::SCAN_PGDN:
        v.top = std::min(v.top + page, lastTop(v));
        break;
      case platform::SCAN_PGUP:
        v.top = v.top > page ? v.top - page : 0;
        break;
      case platform::SCAN_HOME:
        v.top = 0;
        break;
      case platform::SCAN_END:
        v.top = lastTop(v);
        break;
      default:
        return;
    }
    v.status = MESSAGE_STATUS_TEXT;
    return;
  }
  switch (key.ch) {
    case platform::CH_ESCAPE:
      v.done = true;
      return;
    case 'k':
    case 'K':
      v.showControl = !v.showControl;
      layOut(v);
      v.top = std::min(v.top, lastTop(v));
      return;
    case '/':
      askSearch(v);
      return;
    case 'n':
    case 'N':
      findNext(v);
      return;
    default:
      return;
  }
}

void showHeader(const ui::Window& w, const PacketIndex& index, const MessageEntry& message,
                charset::Charset set) {
  ui::writeTitle(w, "MESSAGE VIEWER", false);
  const int room = w.right - w.left - 2;
  std::string_view area = areaOf(index, message);
  if (!area.empty()) writeField(w, 2, 1, "AREA: ", charset::decodeText(area, set), room);
  writeField(w, 2, 2, "FROM: ", charset::decodeText(fromUserOf(index, message), set), 54);
  writeField(w, 2, 3, "TO:   ", charset::decodeText(toUserOf(index, message), set), 54);
  writeField(w, 2, 4, "SUBJ: ", charset::decodeText(subjectOf(index, message), set), room);
  writeField(w, 57, 2, "", asciiText(dateOf(index, message)), room);
  writeField(w, 57, 3, "", asciiText(charset::charsetName(set)), room);
}

}  // namespace

bool showMessage(const ByteSource& source, const PacketIndex& index, const MessageEntry& message,
                 charset::Charset fallback) {
  std::string bytes;
  if (!readMessageText(source, message, bytes)) return false;
  const charset::Charset set = charsetOf(message, fallback);
  Viewer v;
  v.lines = messageLines(charset::decodeText(bytes, set));
  v.body = textWindow();
  v.width = std::max(ui::screen.cols - 2, 2);
  v.height = std::max(v.body.bottom - v.body.top - 1, 1);
  layOut(v);

  ui::Window header = headerWindow();
  ui::openWindow(header);
  showHeader(header, index, message, set);
  ui::openWindow(v.body);
  uint32_t idleSince = ui::idleNowMs();
  const uint32_t screenSize = platform::resizeCount();
  draw(v);
  while (!v.done) {
    // Schedules and triggers run meanwhile; their time is no idle time.
    if (ui::keepUpInBox()) idleSince = ui::idleNowMs();
    if (platform::resizeCount() != screenSize) break;  // laid out anew: as by Escape
    auto key = platform::readKeyWithin(POLL_MS);
    if (!key) {
      if (ui::idleLongerThan(idleSince, ui::viewerIdleCloseMs())) break;
      continue;
    }
    if (platform::lastKeyPasted()) continue;  // a paste pages nothing and closes nothing
    handleKey(v, *key);
    idleSince = ui::idleNowMs();
    if (!v.done) draw(v);
  }
  ui::closeWindow(v.body);
  ui::closeWindow(header);
  return true;
}

}  // namespace talmir::packets
