#include "history/call_cost.h"

#include <gtest/gtest.h>

#include "history/session_totals.h"

using namespace talmir;
using history::SessionRecord;

namespace {

// The table of the examples: one zone "Local" charged 100 per started minute
// all day, a night timetable for holidays, and the rate 49-89.
const char* const LOCAL_TABLE =
    "currency EUR\n"
    "Zone Local a:100,60\n"
    "Timetable day AAAAAAAAAAAAAAAAAAAAAAAA\n"
    "Timetable holiday BBBBBBBBBBBBBBBBBBBBBBBB\n"
    "use Local 0-6:day 7:holiday\n"
    "[Local]\n"
    "49-89\n";

// Tariffs with their fee written out, so that no fee is taken from the next one.
const char* const HOLIDAY_TABLE =
    "Zone Local a:100,60,0 b:50,60,0\nTimetable day AAAAAAAAAAAAAAAAAAAAAAAA\n"
    "Timetable holiday BBBBBBBBBBBBBBBBBBBBBBBB\nuse Local 0-6:day 7:holiday\nHolidays 25.12\n49-89\n";

SessionRecord call(const char* duration, uint16_t country, uint16_t area,
                   const char* stamp = "05 Mar 14:03:22", int weekday = 2) {
  SessionRecord r;
  r.duration = duration;
  r.countryCode = country;
  r.areaCode = area;
  r.timeStamp = stamp;
  r.yearAndWeekday = static_cast<uint16_t>(2024 | weekday << 12);
  r.flags = history::SESSION_FLAG_OUTGOING;
  return r;
}

struct CostCase {
  const char* name;
  std::string table;
  SessionRecord call;
  uint32_t cost;
  int zone;
};

config::CostTable tableOf(const std::string& text) {
  config::CostTable table;
  config::parseCostTable(text, table);
  return table;
}

// Printed by its name, never by its bytes: those hold pointers and would
// change the listed test name from build to build.
void PrintTo(const CostCase& c, std::ostream* os) { *os << c.name; }

class CallCost : public ::testing::TestWithParam<CostCase> {};

}  // namespace

TEST_P(CallCost, Computes) {
  const CostCase& c = GetParam();
  config::CostTable table = tableOf(c.table);
  history::CostUsed used{-1, -1};
  EXPECT_EQ(history::computeCallCost(table, c.call, &used), c.cost);
  if (c.zone >= 0) {
    EXPECT_EQ(used.zone, c.zone);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CallCost,
    ::testing::Values(CostCase{"CurrencyOnlyCostsNothing", "currency EUR\n", call("10:00", 49, 89), 0, -1},
                      CostCase{"StartedUnitsCount", LOCAL_TABLE, call("01:15", 49, 89), 200, 0},
                      CostCase{"ExactUnitsCountOneMore", LOCAL_TABLE, call("02:00", 49, 89), 300, 0},
                      CostCase{"AreaRateNeverMatchesACountryCode",
                               "Zone Near a:100,60\nZone Far a:900,60\nTimetable t AAAAAAAAAAAAAAAAAAAAAAAA\n"
                               "use Near *:t\nuse Far *:t\n[Far]\n89\n",
                               call("00:30", 49, 89), 0, 0},
                      CostCase{"AreaRateMatchesANumberWithoutCountry",
                               "Zone Near a:100,60\nZone Far a:900,60\nTimetable t AAAAAAAAAAAAAAAAAAAAAAAA\n"
                               "use Near *:t\nuse Far *:t\n[Far]\n89\n",
                               call("00:30", 0, 89), 900, 1},
                      CostCase{"NoDialledNumberUsesTheFirstZone", LOCAL_TABLE, call("00:30", 0, 0), 100, 0},
                      CostCase{"NoDialledNumberAndNoPriceInTheFirstZone",
                               "Zone Direct\nZone Local a:100,60\nTimetable day AAAAAAAAAAAAAAAAAAAAAAAA\n"
                               "use Local *:day\n[Local]\n49-89\n",
                               call("00:30", 0, 0), 0, 0},
                      CostCase{"NumberWithoutRate", LOCAL_TABLE, call("00:30", 33, 1), 0, 0},
                      CostCase{"HolidayUsesTheTimetableOfDaySeven", HOLIDAY_TABLE,
                               call("00:30", 49, 89, "25 Dec 10:00:00"), 50, 0},
                      CostCase{"DayAfterTheHolidayIsAWorkday", HOLIDAY_TABLE,
                               call("00:30", 49, 89, "26 dec 10:00:00"), 100, 0},
                      CostCase{"FeeIsAddedOncePerCall",
                               "Zone Local a:100,60,50\nTimetable day AAAAAAAAAAAAAAAAAAAAAAAA\n"
                               "use Local *:day\n49-89\n",
                               call("01:15", 49, 89), 250, 0},
                      CostCase{"FeeSearchReachesTheNextTariff",
                               "Zone Local a:100,60 b:200,30\n"
                               "Timetable day AAAAAAAAAAAAAAAAAAAAAAAA\nuse Local *:day\n49-89\n",
                               call("01:15", 49, 89), 230, 0},
                      CostCase{
                          "UnknownSectionGoesToZoneZero",
                          "Zone Local a:100,60\nZone Far a:900,60\nTimetable t AAAAAAAAAAAAAAAAAAAAAAAA\n"
                          "use Local *:t\nuse Far *:t\n[Moon]\n49-89\n",
                          call("00:30", 49, 89), 100, 0},
                      CostCase{"UnitLengthZeroCostsTheFee",
                               "Zone Local a:100,0,35\nTimetable day AAAAAAAAAAAAAAAAAAAAAAAA\n"
                               "use Local *:day\n49-89\n",
                               call("10:00", 49, 89), 35, 0},
                      CostCase{"TariffLetterByTheHour",
                               "Zone Local a:100,60,0 b:10,60,0\n"
                               "Timetable day AAAAAAAABBBBBBBBBBAAAAAA\nuse Local *:day\n49-89\n",
                               call("00:30", 49, 89, "05 Mar 09:59:00"), 10, 0},
                      CostCase{"DayListChoosesTheTimetable",
                               "Zone Local a:100,60,0 b:10,60,0\nTimetable week AAAAAAAAAAAAAAAAAAAAAAAA\n"
                               "Timetable weekend BBBBBBBBBBBBBBBBBBBBBBBB\n"
                               "use Local 1-5:week 0,6:weekend\n49-89\n",
                               call("00:30", 49, 89, "09 Mar 10:00:00", 6), 10, 0},
                      CostCase{"UseItemWithoutColonEndsTheWalk",
                               "Zone Local a:100,60,0 b:10,60,0\nTimetable week AAAAAAAAAAAAAAAAAAAAAAAA\n"
                               "Timetable weekend BBBBBBBBBBBBBBBBBBBBBBBB\n"
                               "use Local broken 0-6:weekend\n49-89\n",
                               call("00:30", 49, 89), 100, 0},
                      CostCase{"HoursShorterThanTheDayCostNothingLate",
                               "Zone Local a:100,60\nTimetable day AAAA\n"
                               "use Local *:day\n49-89\n",
                               call("00:30", 49, 89, "05 Mar 22:00:00"), 0, 0}),
    [](const ::testing::TestParamInfo<CostCase>& info) { return std::string(info.param.name); });

TEST(CallCostTest, IncomingCallsCostNothing) {
  config::CostTable table = tableOf(LOCAL_TABLE);
  SessionRecord r = call("10:00", 49, 89);
  r.flags = history::SESSION_FLAG_INCOMING;
  history::CostUsed used{5, 5};
  EXPECT_EQ(history::computeCallCost(table, r, &used), 0u);
  EXPECT_EQ(used.zone, 0);
}

TEST(SessionTotalsTest, SumsDurationsCountsAndCosts) {
  config::CostTable table = tableOf(LOCAL_TABLE);
  history::SessionTotals t;
  SessionRecord in = call("01:45", 49, 89);
  in.flags = history::SESSION_FLAG_INCOMING;
  in.mailSent = 2;
  in.mailBytesSent = 4000000000u;
  history::addToTotals(t, call("05:30", 49, 89), table);  // 6 units: 600
  history::addToTotals(t, in, table);
  history::addToTotals(t, call("no colon", 49, 89), table);  // 1 unit, no time
  EXPECT_EQ(t.sessions, 3);
  EXPECT_EQ(t.totalSeconds, 435u);
  EXPECT_EQ(t.outgoingCalls, 2);
  EXPECT_EQ(t.incomingCalls, 1);
  EXPECT_EQ(t.totalCost, 700u);
  EXPECT_EQ(t.mailSent, 2);
  EXPECT_EQ(history::formatAmount(705), "7.05");
  EXPECT_EQ(history::formatAmount(5), "0.05");
}
