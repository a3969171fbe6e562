// Reading nodelist and point-list lines into the nodes and points they list.
#include <algorithm>
#include <string>

#include "core/text.h"
#include "nodelist/compiler.h"
#include "nodelist/index_format.h"

namespace talmir::nodelist {

namespace {

enum class Keyword { NODE, ZONE, REGION, HOST, HUB, PVT, HOLD, DOWN, BOSS, POINT, UNKNOWN };

Keyword keywordOf(std::string_view field) {
  static const std::pair<const char*, Keyword> names[] = {
      {"", Keyword::NODE},     {"Zone", Keyword::ZONE},  {"Region", Keyword::REGION}, {"Host", Keyword::HOST},
      {"Hub", Keyword::HUB},   {"Pvt", Keyword::PVT},    {"Hold", Keyword::HOLD},     {"Down", Keyword::DOWN},
      {"Boss", Keyword::BOSS}, {"Point", Keyword::POINT}};
  for (const auto& [name, keyword] : names)
    if (core::equalsIgnoringCase(field, name)) return keyword;
  return Keyword::UNKNOWN;
}

// A number of the list: 1 to 5 digits, below 65535 (which ends every table).
bool readListNumber(std::string_view text, uint16_t& value) {
  if (text.empty() || text.size() > 5) return false;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint32_t(c - '0');
  }
  if (v >= 65535) return false;
  value = uint16_t(v);
  return true;
}

// "Z:N/F", or "N/F" in the zone in effect.
bool readBossAddress(std::string_view text, uint16_t zoneInEffect, ListedNode& boss) {
  const size_t colon = text.find(':');
  boss.zone = zoneInEffect;
  if (colon != std::string_view::npos) {
    if (!readListNumber(text.substr(0, colon), boss.zone)) return false;
    text = text.substr(colon + 1);
  }
  const size_t slash = text.find('/');
  return boss.zone != 0 && slash != std::string_view::npos &&
         readListNumber(text.substr(0, slash), boss.net) && readListNumber(text.substr(slash + 1), boss.node);
}

// The fields a line's entry needs: keyword, number and sysop.
struct Fields {
  bool hasComma = false;
  std::string_view keyword, number, sysop;
};

Fields fieldsOf(std::string_view line) {
  Fields f;
  std::string_view* wanted[] = {&f.keyword, &f.number, nullptr, nullptr, &f.sysop};
  size_t field = 0, start = 0;
  for (size_t i = 0; i <= line.size() && field < 5; ++i) {
    if (i < line.size() && line[i] != ',') continue;
    if (wanted[field]) *wanted[field] = line.substr(start, i - start);
    f.hasComma = f.hasComma || i < line.size();
    ++field;
    start = i + 1;
  }
  return f;
}

ListedNode nodeAt(uint16_t zone, uint16_t net, uint16_t node) {
  ListedNode n;
  n.zone = zone;
  n.net = net;
  n.node = node;
  return n;
}

// Where the lines of one list stand: the zone, net and boss in effect.
struct ListState {
  uint16_t zone = 0;
  uint16_t net = 0;
  bool haveNet = false;
  bool inBoss = false;  // lines are points of `boss`
  ListedNode boss;
  bool haveNode = false;  // `lastNode` can take points
  ListedNode lastNode;
};

// The entry a line stands for. The answer is empty when there is one, else
// why there is none; a Boss line sets the boss and answers BOSS_LINE.
constexpr const char* BOSS_LINE = "boss";
std::string readLine(const Fields& f, ListState& s, ListedNode& entry) {
  if (!f.hasComma) return "no fields";
  const Keyword keyword = keywordOf(f.keyword);
  if (keyword == Keyword::UNKNOWN) return "unknown keyword \"" + std::string(f.keyword) + "\"";
  if (keyword == Keyword::BOSS) {
    if (!readBossAddress(f.number, s.zone, s.boss)) return "no boss address";
    if (s.zone == 0) s.zone = s.boss.zone;  // for the next Boss line without one
    s.inBoss = true;
    return BOSS_LINE;
  }
  uint16_t number = 0;
  if (!readListNumber(f.number, number)) return "no number";
  switch (keyword) {
    case Keyword::ZONE:
      if (number == 0) return "zone 0";
      s.zone = s.net = number;
      s.haveNet = true;
      s.inBoss = false;
      entry = nodeAt(number, number, 0);
      return std::string();
    case Keyword::REGION:
    case Keyword::HOST:
      if (s.zone == 0) return "no Zone line before it";
      s.net = number;
      s.haveNet = true;
      s.inBoss = false;
      entry = nodeAt(s.zone, number, 0);
      return std::string();
    case Keyword::POINT:
      if (number == 0) return "point 0";
      if (!s.inBoss && !s.haveNode) return "a point without its boss";
      entry = s.inBoss ? s.boss : s.lastNode;
      entry.point = number;
      entry.isPoint = true;
      return std::string();
    default:
      break;
  }
  if (s.inBoss && keyword != Keyword::HUB) {
    if (number == 0) return "point 0";
    entry = s.boss;
    entry.point = number;
    entry.isPoint = true;
    return std::string();
  }
  if (!s.haveNet) return "no Zone, Region or Host line before it";
  s.inBoss = false;
  entry = nodeAt(s.zone, s.net, number);
  return std::string();
}

}  // namespace

std::string_view listBody(std::string_view text) { return text.substr(0, text.find('\x1A')); }

void parseNodelist(std::string_view text, unsigned fileIndex, std::vector<ListedNode>& listed,
                   CompileCounts& counts, const LineReport& report, uint32_t textBase) {
  text = listBody(text);
  ListState state;
  listed.reserve(listed.size() + text.size() / 64);
  size_t start = 0;
  for (size_t number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t offset = textBase + start;
    start = end + 1;
    if (line.empty() || line[0] == ';') continue;
    ListedNode entry;
    const Fields fields = fieldsOf(line);
    std::string why = readLine(fields, state, entry);
    if (why == BOSS_LINE) continue;
    if (why.empty() && offset >= LOCATOR_OFFSET_LIMIT) why = "beyond the 16 MiB an index can point into";
    if (!why.empty()) {
      ++counts.skipped;
      report(fileIndex, number, why);
      continue;
    }
    entry.locator = makeLocator(fileIndex, uint32_t(offset));
    entry.lineNumber = uint32_t(number);
    entry.sysop = fields.sysop;
    if (!entry.isPoint) {
      state.lastNode = entry;
      state.haveNode = true;
    }
    listed.push_back(std::move(entry));
  }
}

}  // namespace talmir::nodelist
