#include "config/cost_table.h"

#include <gtest/gtest.h>

#include "core/result_codes.h"
#include "support/test_support.h"

using namespace talmir;
using config::CostTable;

namespace {

CostTable parsed(const std::string& text) {
  CostTable table;
  config::parseCostTable(text, table);
  return table;
}

}  // namespace

TEST(CostTableReader, CurrencyAloneLeavesTheTableWithoutZones) {
  CostTable table = parsed("currency EUR\n");
  EXPECT_EQ(table.currency, "EUR");
  EXPECT_TRUE(table.zones.empty());
  EXPECT_TRUE(table.rates.empty());
  EXPECT_EQ(parsed("; nothing\n").currency, "ATS");
  EXPECT_EQ(parsed("CURRENCY  Swiss Francs ; comment\n").currency, "Swiss Fra");
}

TEST(CostTableReader, ZonesUseLinesTimetablesAndHolidays) {
  CostTable table = parsed(
      "Zone Local a:100,60\r\n"
      "zone Far   A:300,30,50 b:150,30\n"
      "  use local 1-5:day 0,6,7:night\n"
      "use Nowhere *:day\n"
      "Timetable day AAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"
      "TIMETABLE night BBBBBBBBBBBBBBBBBBBBBBBB\n"
      "Holidays 25.12, 26.12\n"
      "holidays 1.1\n");
  ASSERT_EQ(table.zones.size(), 2u);
  EXPECT_EQ(table.zones[0].name, "Local");
  EXPECT_EQ(table.zones[0].tariffs, "A:100,60");
  EXPECT_EQ(table.zones[0].use, "1-5:day 0,6,7:night");
  EXPECT_EQ(table.zones[1].tariffs, "A:300,30,50 B:150,30");
  EXPECT_EQ(table.zones[1].use, "");
  ASSERT_EQ(table.timetables.size(), 2u);
  EXPECT_EQ(table.timetables[0].name, "day");
  EXPECT_EQ(table.timetables[0].hours.size(), 24u);  // cut to 24 letters
  EXPECT_EQ(table.timetables[1].name, "night");
  EXPECT_EQ(table.holidays, "25.12, 26.12,1.1,");
}

TEST(CostTableReader, RatesGoToTheZoneOfTheirSection) {
  CostTable table = parsed(
      "Zone Local a:100,60\n"
      "Zone Abroad a:500,60\n"
      "049-89, 0711\n"  // before any section: zone 0
      "[Abroad countries]\n"
      "43-1,43-*, 44, 0\n"  // "43-*" has no area number: a country-wide rate
      "[Mars]\n"            // no such zone: back to zone 0
      "33-1\n");
  ASSERT_EQ(table.rates.size(), 6u);
  auto rate = [&](size_t i) { return table.rates[i]; };
  EXPECT_EQ(rate(0).countryCode, 49);
  EXPECT_EQ(rate(0).areaPattern, "89");
  EXPECT_EQ(rate(0).zoneIndex, 0);
  EXPECT_EQ(rate(1).countryCode, 0);
  EXPECT_EQ(rate(1).areaPattern, "0711");
  EXPECT_EQ(rate(2).zoneIndex, 1);
  EXPECT_EQ(rate(2).areaPattern, "1");
  EXPECT_EQ(rate(3).countryCode, 43);
  EXPECT_EQ(rate(3).areaPattern, "");
  EXPECT_EQ(rate(4).areaPattern, "44");
  EXPECT_EQ(rate(5).zoneIndex, 0);
  EXPECT_EQ(rate(5).countryCode, 33);
}

TEST(CostTableReader, LimitsOfZonesTimetablesAndHolidays) {
  std::string text;
  for (int i = 0; i < 21; ++i)
    text += "Zone Z" + std::to_string(i) + " A:1,60\nTimetable T" + std::to_string(i) + " A\n";
  for (int i = 0; i < 60; ++i) text += "Holidays 24.12\n";
  CostTable table = parsed(text);
  EXPECT_EQ(table.zones.size(), 20u);
  EXPECT_EQ(table.timetables.size(), 20u);
  // A zone line beyond the twentieth is no list of area codes.
  EXPECT_TRUE(table.rates.empty());
  EXPECT_LT(table.holidays.size(), 300u);
  EXPECT_EQ(table.holidays.size() % 6, 0u);  // whole "24.12," items only
}

TEST(CostTableReader, FileThatCannotBeReadLeavesTheTable) {
  talmir::testing::TempDir dir;
  config::costTable = CostTable{};
  config::costTable.currency = "DEM";
  EXPECT_EQ(config::readCostTable(dir / "missing.cst"), core::RC_FILE_PROBLEM);
  EXPECT_EQ(config::costTable.currency, "DEM");
  talmir::testing::writeFile(dir / "COSTS.CST", "currency EUR\nZone Local a:100,60\n");
  EXPECT_EQ(config::readCostTable(dir / "costs.cst"), core::RC_OK);  // found ignoring case
  EXPECT_EQ(config::costTable.currency, "EUR");
  EXPECT_EQ(config::costTable.zones.size(), 1u);
  config::costTable = CostTable{};
}
