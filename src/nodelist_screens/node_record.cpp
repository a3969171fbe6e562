// Showing a nodelist record: five labelled rows, values first, labels over them.
#include <string>

#include "nodelist_screens/node_lookup.h"
#include "terminal/console.h"
#include "ui/window.h"

namespace talmir::nodelist {

namespace {

constexpr int FLAGS_COLUMNS = 58;

// At least `width` characters, at most `limit`: a long value never pushes
// the next column aside or runs over the window's frame.
std::string fitted(const std::string& value, size_t width, size_t limit) {
  std::string text = value.substr(0, limit);
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// A name from the nodelist in its own character set, in at least `width`
// and at most `limit` columns.
void writeName(int c, int r, const std::string& bytes, charset::Charset set, int width, int limit,
               uint8_t attr) {
  std::u32string text = charset::decodeText(bytes, set);
  for (char32_t& ch : text)
    if (ch < 0x20 || ch == 0x7F || ch == U'\uFFFD') ch = U'?';
  int used = platform::writeTextAtt(r, c, text, attr, limit);
  if (used < width) ui::writeText(c + used, r, std::string(static_cast<size_t>(width - used), ' '), attr);
}

}  // namespace

std::vector<std::string> flagRows(const std::string& flags, size_t columns, size_t rows) {
  std::vector<std::string> out;
  std::string rest = flags;
  while (!rest.empty() && out.size() < rows) {
    size_t cut = rest.size();
    if (cut > columns) {
      // After the last comma that fits; a row without one is cut where it is full.
      size_t comma = rest.rfind(',', columns - 1);
      cut = comma == std::string::npos || out.size() + 1 == rows ? columns : comma + 1;
    }
    out.push_back(rest.substr(0, cut));
    rest.erase(0, cut);
  }
  return out;
}

void showNodeRecord(int c, int r, const NodeInfo& info, uint8_t labelAttr, uint8_t valueAttr, int flagLines) {
  std::string row = "          " + fitted(info.addressText, 20, 22);
  row.resize(39, ' ');
  ui::writeText(c, r, row, valueAttr);
  writeName(c + 39, r, info.systemName, info.charset, 28, 28, valueAttr);
  ui::writeText(c, r, "Address:", labelAttr);
  ui::writeText(c + 33, r, "Name:", labelAttr);

  ui::writeText(c, r + 1, "Location: ", valueAttr);
  writeName(c + 10, r + 1, info.location, info.charset, 30, 30, valueAttr);
  ui::writeText(c, r + 1, "Location:", labelAttr);

  ui::writeText(c, r + 2, "Tel:      " + fitted(info.phone, 20, 22), valueAttr);
  ui::writeText(c + 33, r + 2, "Sysop:", valueAttr);
  writeName(c + 39, r + 2, info.sysop, info.charset, 25, 28, valueAttr);
  ui::writeText(c, r + 2, "Tel:", labelAttr);
  ui::writeText(c + 33, r + 2, "Sysop:", labelAttr);

  std::vector<std::string> flags = flagRows(info.nodeFlags, FLAGS_COLUMNS, static_cast<size_t>(flagLines));
  if (flags.empty()) flags.emplace_back();
  for (size_t i = 0; i < flags.size(); ++i)
    ui::writeText(c, r + 4 + static_cast<int>(i), "          " + fitted(flags[i], FLAGS_COLUMNS, FLAGS_COLUMNS),
                  valueAttr);
  ui::writeText(c, r + 4, "Flags:", labelAttr);
}

void showNodeInfo(const NodeInfo& info) {
  ui::Window& w = ui::screen.infoWindow;
  ui::openWindow(w);
  ui::writeText(w.left + 2, w.top, "Nodelist Lookup", static_cast<uint8_t>(w.frameAttr));
  showNodeRecord(w.left + 2, w.top + 2, info, static_cast<uint8_t>(w.fillAttr),
                 static_cast<uint8_t>(w.frameAttr), INFO_FLAG_LINES);
}

}  // namespace talmir::nodelist
