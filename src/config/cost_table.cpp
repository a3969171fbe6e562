#include "config/cost_table.h"

#include "core/result_codes.h"
#include "core/text.h"
#include "platform/files.h"

namespace talmir::config {

CostTable costTable;

namespace {

constexpr size_t COST_LINE_MAX = 254;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view skipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  return text.substr(i);
}

bool beginsWith(std::string_view text, std::string_view keyword) {
  return text.size() >= keyword.size() && core::equalsIgnoringCase(text.substr(0, keyword.size()), keyword);
}

// The first blank-delimited word of `text` (leading blanks skipped); `text`
// keeps what follows it.
std::string_view takeWord(std::string_view& text) {
  text = skipBlanks(text);
  size_t end = 0;
  while (end < text.size() && !isBlank(text[end])) ++end;
  std::string_view word = text.substr(0, end);
  text = text.substr(end);
  return word;
}

// What the line holds for the reader: cut at ";", CR or LF, blanks around it removed.
std::string_view usefulPart(std::string_view line) {
  line = line.substr(0, COST_LINE_MAX);
  line = skipBlanks(line.substr(0, line.find_first_of(";\r\n")));
  while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
  return line;
}

void addZone(std::string_view rest, CostTable& table) {
  CostZone zone;
  zone.name = core::cutText(takeWord(rest), COST_ZONE_NAME_MAX);
  zone.tariffs = core::toUpper(core::cutText(skipBlanks(rest), COST_TARIFFS_MAX));
  table.zones.push_back(std::move(zone));
}

void setUse(std::string_view rest, CostTable& table) {
  std::string_view name = takeWord(rest);
  for (CostZone& zone : table.zones) {
    if (core::equalsIgnoringCase(zone.name, name)) {
      zone.use = core::cutText(skipBlanks(rest), COST_USE_MAX);
      return;
    }
  }
}

void addTimetable(std::string_view rest, CostTable& table) {
  TimetableDef timetable;
  timetable.name = core::cutText(takeWord(rest), TIMETABLE_NAME_MAX);
  timetable.hours = core::cutText(skipBlanks(rest), TIMETABLE_HOURS_MAX);
  table.timetables.push_back(std::move(timetable));
}

void addHolidays(std::string_view rest, CostTable& table) {
  rest = skipBlanks(rest);
  if (rest.size() + table.holidays.size() + 1 > HOLIDAYS_MAX) return;  // full: ignored
  table.holidays.append(rest);
  table.holidays += ',';
}

uint16_t sectionZone(std::string_view line, const CostTable& table) {
  std::string_view name = line.substr(1);
  name = name.substr(0, name.find(']'));
  for (size_t i = 0; i < table.zones.size(); ++i)
    if (beginsWith(name, table.zones[i].name)) return static_cast<uint16_t>(i);
  return 0;
}

void addRate(std::string_view item, uint16_t zone, CostTable& table) {
  CostRate rate;
  std::string_view area = item;
  size_t dash = item.find('-');
  if (dash != std::string_view::npos) {
    rate.countryCode = static_cast<uint16_t>(core::readNumber(item));
    area = item.substr(dash + 1);
  }
  if (!area.empty() && core::readNumber(area) != 0)
    rate.areaPattern = core::cutText(skipBlanks(area), AREA_PATTERN_MAX);
  if (rate.countryCode == 0 && rate.areaPattern.empty()) return;
  rate.zoneIndex = zone;
  table.rates.push_back(std::move(rate));
}

void addRates(std::string_view line, uint16_t zone, CostTable& table) {
  for (;;) {
    size_t comma = line.find(',');
    addRate(line.substr(0, comma), zone, table);
    if (comma == std::string_view::npos) return;
    line = line.substr(comma + 1);
  }
}

void parseLine(std::string_view line, uint16_t& zone, CostTable& table) {
  if (line.size() < 2) return;
  if (beginsWith(line, "currency")) table.currency = core::cutText(skipBlanks(line.substr(8)), CURRENCY_MAX);
  // A twenty-first zone or timetable is left out rather than read as rates.
  if (beginsWith(line, "Zone")) {
    if (table.zones.size() < COST_ZONES_MAX) addZone(line.substr(4), table);
  } else if (beginsWith(line, "use")) {
    setUse(line.substr(3), table);
  } else if (beginsWith(line, "Timetable")) {
    if (table.timetables.size() < COST_TIMETABLES_MAX) addTimetable(line.substr(9), table);
  } else if (beginsWith(line, "Holidays")) {
    addHolidays(line.substr(8), table);
  } else if (line[0] == '[') {
    zone = sectionZone(line, table);
  } else {
    addRates(line, zone, table);
  }
}

}  // namespace

void parseCostTable(std::string_view text, CostTable& table) {
  uint16_t zone = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    parseLine(usefulPart(text.substr(0, end)), zone, table);
    if (end == std::string_view::npos) break;
    text = text.substr(end + 1);
  }
}

int readCostTable(const std::string& path) {
  std::string text;
  if (!platform::readWholeFile(platform::resolvePath(path), text)) return core::RC_FILE_PROBLEM;
  costTable = CostTable{};
  parseCostTable(text, costTable);
  return core::RC_OK;
}

}  // namespace talmir::config
