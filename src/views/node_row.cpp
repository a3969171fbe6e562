#include "views/node_row.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "ftn/address.h"
#include "ftn/domains.h"
#include "outbound/status_text.h"
#include "charset/cp437.h"

namespace talmir::views {

namespace {

constexpr char MARK_GLYPH = '\x04';
constexpr char TREE_CORNER = '\xC0';
constexpr char LINE_GLYPH = '\xC4';
constexpr size_t DOMAIN_POS = 1;
constexpr size_t TREE_POS = 4;
constexpr size_t TREE_LINE_LENGTH = 7;
constexpr size_t ADDRESS_POS = 14;
constexpr int ADDRESS_WIDTH = 23;
constexpr uint32_t SIZE_IN_BYTES_MAX = 1000000;
constexpr outbound::CalendarDate UNKNOWN_DATE{1980, 0, 0};

// Writes text over the row from pos on; whatever passes the row's end is lost.
void place(std::string& row, size_t pos, std::string_view text) {
  if (pos >= row.size()) return;
  row.replace(pos, std::min(text.size(), row.size() - pos), text.substr(0, row.size() - pos));
}

std::string domainNameOf(const outbound::NodeEntry& entry) {
  std::string name;
  ftn::findDomainForZone(entry.zone, &name);
  return name;
}

std::string domainField(std::span<const outbound::NodeEntry> nodes, size_t index) {
  const std::string name = domainNameOf(nodes[index]);
  if (index == 0 || domainNameOf(nodes[index - 1]) != name) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%-13s", name.c_str());
    return buf;
  }
  return std::string(TREE_POS - DOMAIN_POS, ' ') + TREE_CORNER + std::string(TREE_LINE_LENGTH, LINE_GLYPH);
}

std::string numbersField(const outbound::NodeEntry& e) {
  uint32_t size = e.totalSize;
  char unit = ' ';
  if (size > SIZE_IN_BYTES_MAX) {
    size /= 1024;
    unit = 'K';
  }
  // Not read yet, or the file could not be read: zeros.
  const outbound::CalendarDate date = e.fileDate.value_or(UNKNOWN_DATE);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%3u  %6u %c %02d.%02d.%04d %3u", unsigned(e.fileCount), unsigned(size),
                unit, date.day, date.month, date.year, unsigned(e.tries));
  return buf;
}

}  // namespace

std::string addressFieldText(const outbound::NodeEntry& e, bool always4d) {
  char address[64];
  if (always4d || e.form == ftn::FORM_4D)
    std::snprintf(address, sizeof address, "%4u:%u/%u.%-4u", unsigned(e.zone), unsigned(e.net),
                  unsigned(e.node), unsigned(e.point));
  else
    std::snprintf(address, sizeof address, "%4u:%u/%u", unsigned(e.zone), unsigned(e.net), unsigned(e.node));
  char field[96];
  std::snprintf(field, sizeof field, always4d ? "%*s" : "%-*s", ADDRESS_WIDTH, address);
  return field;
}

std::string formatNodeRow(std::span<const outbound::NodeEntry> nodes, size_t index, const RowFormat& format) {
  if (format.cols < 2 || index >= nodes.size()) return std::string();
  const outbound::NodeEntry& e = nodes[index];
  std::string row(static_cast<size_t>(format.cols - 2), ' ');
  if (e.marked) row[0] = MARK_GLYPH;
  place(row, DOMAIN_POS, domainField(nodes, index));
  place(row, ADDRESS_POS, addressFieldText(e, format.always4d));
  // On 80 columns the numbers start on the address field's last place.
  if (format.cols >= 44) place(row, static_cast<size_t>(format.cols - 44), numbersField(e));
  if (format.cols >= 15) place(row, static_cast<size_t>(format.cols - 15), outbound::statusText(e.status));
  return row;
}

std::string columnHeaderText(int cols) {
  if (cols < 2) return std::string();
  std::string header(static_cast<size_t>(cols - 2), LINE_GLYPH);
  place(header, 0, charset::utf8ToCp437("──Domain──────────Address/Node────"));
  if (cols >= 45)
    place(header, static_cast<size_t>(cols - 45),
          charset::utf8ToCp437("Files───Size──────Date───Tried────Status────"));
  return header;
}

std::string emptyListText(int cols, std::string_view missingOutbound) {
  const std::string text = missingOutbound.empty() ? std::string("Outbound directories are empty")
                                                   : "Outbound " + std::string(missingOutbound) + " does not exist";
  if (cols < 2) return std::string();
  std::string row(static_cast<size_t>(cols - 2), ' ');
  const size_t start = row.size() > text.size() ? (row.size() - text.size()) / 2 : 0;
  place(row, start, text);
  return row;
}

namespace {

struct Digest {
  uint64_t value = 0x6A09E667F3BCC908ull;
  void add(uint64_t word) {
    value = (value ^ word) * 0x9E3779B97F4A7C15ull;
    value ^= value >> 29;
  }
  void add(std::string_view text) {
    add(text.size());
    for (size_t i = 0; i < text.size(); i += 8) {
      uint64_t word = 0;
      for (size_t j = i; j < std::min(text.size(), i + 8); ++j) word = word << 8 | uint8_t(text[j]);
      add(word);
    }
  }
};

uint64_t dateWord(const std::optional<outbound::CalendarDate>& date) {
  if (!date) return 0;
  return 1 | static_cast<uint64_t>(static_cast<uint32_t>(date->year)) << 16 |
         static_cast<uint64_t>(date->month & 0xFF) << 8 | static_cast<uint64_t>(date->day & 0xFF) << 1;
}

uint64_t statusWord(const outbound::NodeStatus& s) {
  return uint64_t{s.flavours} | uint64_t{s.request} << 8 | uint64_t{static_cast<uint8_t>(s.other)} << 9 |
         uint64_t{static_cast<uint8_t>(s.unknownFlavour)} << 16 | uint64_t{s.busy} << 24 |
         uint64_t{s.held} << 25;
}

}  // namespace

uint64_t listDigest(std::span<const outbound::NodeEntry> nodes, std::span<const uint64_t> place) {
  Digest d;
  for (uint64_t word : place) d.add(word);
  d.add(nodes.size());
  for (const outbound::NodeEntry& e : nodes) {
    d.add(uint64_t{e.zone} << 48 | uint64_t{e.net} << 32 | uint64_t{e.node} << 16 | e.point);
    d.add(uint64_t{e.form} << 48 | uint64_t{e.fileCount} << 32 | e.tries);
    d.add(uint64_t{e.totalSize} << 16 | e.marked);
    d.add(dateWord(e.fileDate));
    d.add(statusWord(e.status));
  }
  return d.value;
}

ListTotals listTotals(std::span<const outbound::NodeEntry> nodes) {
  ListTotals totals;
  totals.nodes = static_cast<int>(nodes.size());
  for (const outbound::NodeEntry& e : nodes) {
    totals.files += e.fileCount;
    totals.bytes += e.totalSize;
  }
  return totals;
}

}  // namespace talmir::views
