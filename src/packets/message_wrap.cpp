#include "packets/message_wrap.h"

#include <algorithm>

#include "charset/char_width.h"

namespace talmir::packets {

namespace {

bool startsWith(std::u32string_view line, std::u32string_view prefix) {
  return line.size() >= prefix.size() && line.substr(0, prefix.size()) == prefix;
}

bool isControlLine(std::u32string_view line, bool first) {
  return (!line.empty() && line[0] == 1) || startsWith(line, U"SEEN-BY:") || startsWith(line, U"PATH:") ||
         (first && startsWith(line, U"AREA:"));
}

constexpr int TAB_STOP = 8;

struct RowBuilder {
  const int width;
  std::vector<std::u32string> rows;
  std::u32string row;
  int columns = 0;

  void endRow() {
    rows.push_back(std::move(row));
    row.clear();
    columns = 0;
  }

  // A row is full: it ends before its last blank (the blank dropped, what
  // follows starts the next row) or, without one, where it is.
  void breakRow() {
    size_t blank = row.rfind(U' ');
    if (blank == std::u32string::npos || blank == 0) {
      endRow();
      return;
    }
    std::u32string next = row.substr(blank + 1);
    row.resize(blank);
    endRow();
    row = std::move(next);
    columns = charset::textColumns(row);
  }

  void add(char32_t c) {
    const int w = charset::charColumns(c);
    if (w == 0) {
      row += c;  // joins its base, even on a full row
      return;
    }
    if (columns + w > width) {
      if (c == U' ') {
        endRow();  // the blank at a full row's end is dropped
        return;
      }
      breakRow();
      if (columns + w > width) endRow();
    }
    row += c;
    columns += w;
  }
};

}  // namespace

std::vector<MessageLine> messageLines(std::u32string_view text) {
  std::vector<MessageLine> lines;
  size_t end = text.find(U'\0');
  if (end != std::u32string_view::npos) text = text.substr(0, end);
  size_t start = 0;
  while (start < text.size()) {
    size_t stop = text.find_first_of(U"\r\n", start);
    std::u32string_view line = text.substr(start, stop == std::u32string_view::npos ? text.size() - start
                                                                                   : stop - start);
    lines.push_back({std::u32string(line), isControlLine(line, lines.empty())});
    if (stop == std::u32string_view::npos) break;
    start = stop + 1;
    if (text[stop] == U'\r' && start < text.size() && text[start] == U'\n') ++start;
  }
  return lines;
}

char32_t shownChar(char32_t c) {
  if (c == 1) return U'@';
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == U'\uFFFD' || c > 0x10FFFF) return U'?';
  return c;
}

std::vector<std::u32string> wrapLine(std::u32string_view line, int width) {
  RowBuilder b{std::max(width, 2), {}, {}, 0};
  for (char32_t c : line) {
    if (c == U'\t') {
      int blanks = TAB_STOP - b.columns % TAB_STOP;
      for (int i = 0; i < blanks && b.columns < b.width; ++i) b.add(U' ');
      continue;
    }
    b.add(shownChar(c));
  }
  if (!b.row.empty() || b.rows.empty()) b.rows.push_back(std::move(b.row));
  return std::move(b.rows);
}

std::vector<std::u32string> wrapMessageText(std::u32string_view text, int width) {
  std::vector<std::u32string> rows;
  for (MessageLine& line : messageLines(text)) {
    std::vector<std::u32string> part = wrapLine(line.text, width);
    rows.insert(rows.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
  }
  return rows;
}

}  // namespace talmir::packets
