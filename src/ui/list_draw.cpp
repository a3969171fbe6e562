// Drawing of a running selector: entries, the bar, arrows and the counter.
#include <cstdio>
#include <string>

#include "charset/utf8.h"
#include "terminal/console.h"
#include "ui/list_internal.h"

namespace talmir::ui::detail {

namespace {

constexpr char MARK_SIGN = '\x04';
constexpr char SUBMENU_SIGN = '\x10';
constexpr char ARROW_UP = '\x1E';
constexpr char ARROW_DOWN = '\x1F';
constexpr char SCROLL_TRACK = '\xB1';
constexpr uint8_t SEPARATOR_LINE = 0xC4;

std::string entryText(const Selector& s, int index) {
  if (isSeparatorAt(s, index)) return std::string(s.maxLen, static_cast<char>(SEPARATOR_LINE));
  if (s.rowTexts) return s.rowTexts->text(index).substr(0, s.maxLen);
  const std::string& text = (*s.items)[index].text;
  return text.substr(0, s.maxLen);
}

int hotColumn(const Selector& s, int index) {
  const ListItem& item = (*s.items)[index];
  if (isSeparatorAt(s, index) || item.hotPos < 0 || item.hotPos >= static_cast<int>(item.text.size()) ||
      item.hotPos >= s.maxLen)
    return -1;
  return s.win.left + 2 + item.hotPos;
}

// The entry's text at (x, y), in its maxLen columns.
void writeEntryText(const Selector& s, int index, int x, int y, uint8_t attr) {
  if (!(s.flags & LIST_UTF8) || isSeparatorAt(s, index)) {
    writeText(x, y, entryText(s, index), attr);
    return;
  }
  platform::writeTextAtt(y, x, charset::decodeUtf8((*s.items)[index].text), attr, s.maxLen);
}

char markSign(const ListItem& item) { return (item.marked & 1) ? MARK_SIGN : ' '; }

void blankRow(const Selector& s, int row) {
  writeText(s.win.left + 1, s.win.top + 1 + row, std::string(s.win.right - s.win.left - 1, ' '), s.fill);
}

void drawEntry(const Selector& s, int index, int row) {
  const int y = s.win.top + 1 + row;
  const ListItem& item = (*s.items)[index];
  blankRow(s, row);
  writeText(s.win.left + 1, y, std::string(1, markSign(item)), s.fill);
  writeEntryText(s, index, s.win.left + 2, y, s.fill);
  const int hot = hotColumn(s, index);
  if (hot >= 0) writeText(hot, y, entryText(s, index).substr(item.hotPos, 1), s.hotKey);
  if (item.type == ENTRY_SUBMENU) writeText(s.win.right - 1, y, std::string(1, SUBMENU_SIGN), s.fill);
}

void drawRow(const Selector& s, int first, int row) {
  const int index = first + row;
  if (index < s.shape.count)
    drawEntry(s, index, row);
  else
    blankRow(s, row);
}

void scrollInside(Selector& s, bool up) {
  const platform::Cell blank{' ', s.fill};
  const Window& w = s.win;
  if (up)
    platform::scrollUp(w.top + 1, w.left + 1, w.bottom - 1, w.right - 2, 1, blank);
  else
    platform::scrollDown(w.top + 1, w.left + 1, w.bottom - 1, w.right - 2, 1, blank);
}

}  // namespace

bool isSeparatorAt(const Selector& s, int index) {
  return index >= 0 && index < s.shape.count && (*s.items)[index].key == SEPARATOR_KEY;
}

void drawFrameExtras(const Selector& s, std::string_view title) {
  if (!(s.flags & LIST_TITLE)) return;
  const Window& w = s.win;
  writeTitle(w, title, true);
  for (int row = w.top + 2; row <= w.bottom - 2; ++row)
    writeText(w.right, row, std::string(1, SCROLL_TRACK), s.frame);
  writeText(w.right, w.top + 1, std::string(1, ARROW_UP), s.frame);
  writeText(w.right, w.bottom - 1, std::string(1, ARROW_DOWN), s.frame);
}

void drawEntries(Selector& s) {
  s.drawnFirst = firstShown(s.pos);
  for (int row = 0; row < s.shape.height; ++row) drawRow(s, s.drawnFirst, row);
}

void showPosition(Selector& s) {
  const int first = firstShown(s.pos);
  if (first == s.drawnFirst) return;
  if (first == s.drawnFirst + 1) {
    scrollInside(s, true);
    drawRow(s, first, s.shape.height - 1);
  } else if (first == s.drawnFirst - 1) {
    scrollInside(s, false);
    drawRow(s, first, 0);
  } else {
    drawEntries(s);
    return;
  }
  s.drawnFirst = first;
}

void drawBar(const Selector& s, bool highlighted) {
  const int index = s.pos.sel;
  if (index < 0 || index >= s.shape.count) return;
  const ListItem& item = (*s.items)[index];
  const int y = s.win.top + 1 + s.pos.barRow;
  const uint8_t attr = highlighted ? s.bar : s.fill;
  std::string line(1, markSign(item));
  line += (s.flags & LIST_UTF8) ? std::string(s.maxLen, ' ') : entryText(s, index);
  line += item.type == ENTRY_SUBMENU ? SUBMENU_SIGN : ' ';
  writeText(s.win.left + 1, y, line, attr);
  if (s.flags & LIST_UTF8) writeEntryText(s, index, s.win.left + 2, y, attr);
  const int hot = hotColumn(s, index);
  if (hot >= 0)
    writeText(hot, y, item.text.substr(item.hotPos, 1), highlighted ? s.hotOnBar : s.hotKey);
}

void drawMoreArrows(const Selector& s) {
  const Window& w = s.win;
  const std::string vertical(1, static_cast<char>(boxChars(w.frameStyle).vertical));
  const bool above = s.pos.sel != s.pos.barRow;
  const bool below = s.shape.height - s.pos.barRow < s.shape.count - s.pos.sel;
  writeText(w.left, w.top + 1, above ? std::string(1, ARROW_UP) : vertical, above ? s.hotKey : s.frame);
  writeText(w.left, w.bottom - 1, below ? std::string(1, ARROW_DOWN) : vertical,
            below ? s.hotKey : s.frame);
}

void drawCounter(const Selector& s) {
  char text[40];
  std::snprintf(text, sizeof text, "Entry: %05d / %05d", s.pos.sel + 1, s.shape.count);
  writeText(s.win.left + 3, s.win.top + s.shape.height + 1, text, s.frame);
}

}  // namespace talmir::ui::detail
