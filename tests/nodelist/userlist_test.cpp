// The user-list scan: whole lines across chunk borders, the name compared
// ignoring case against the surname first and the name after it, odd lines
// passed over.
#include "nodelist/userlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace talmir::nodelist;

namespace {

std::vector<std::string> scan(const std::string& list, const std::string& name, size_t chunk,
                              size_t stopAfter = 1000) {
  std::vector<std::string> found;
  scanUserlist(memorySource(list), name, chunk, [&](std::string_view sysop, std::string_view address) {
    found.push_back(std::string(sysop) + "=" + std::string(address));
    return found.size() < stopAfter;
  });
  return found;
}

const std::string LIST =
    "Smith John Smith,2:450/1\n"
    "Smithers Wayland Smithers,2:450/2\r\n"
    "no-blank-line-smith\n"
    "Jones smith without comma\n"
    "Smith SMITH ANNA,2:450/3.1@fidonet\r\n"
    "\n"
    "Doe Jane Doe,2:450/4\n"
    "Smith smith,2:450/5";  // no line feed at the end

}  // namespace

TEST(UserlistScan, NameMatchesTheStartOfTheNameIgnoringCaseInEveryChunkSize) {
  for (size_t chunk : {size_t(40), size_t(41), size_t(57), size_t(1000), USERLIST_CHUNK}) {
    SCOPED_TRACE(chunk);
    // A surname finds its sysops as a first name does.
    EXPECT_EQ(scan(LIST, "smith", chunk),
              (std::vector<std::string>{"John Smith=2:450/1", "Wayland Smithers=2:450/2",
                                        "SMITH ANNA=2:450/3.1@fidonet", "smith=2:450/5"}));
    EXPECT_EQ(scan(LIST, "doe", chunk), (std::vector<std::string>{"Jane Doe=2:450/4"}));
    EXPECT_EQ(scan(LIST, "JOHN", chunk), (std::vector<std::string>{"John Smith=2:450/1"}));
    EXPECT_EQ(scan(LIST, "Wayland Smithers", chunk), (std::vector<std::string>{"Wayland Smithers=2:450/2"}));
    EXPECT_TRUE(scan(LIST, "Nobody", chunk).empty());
  }
}

TEST(UserlistScan, LinesLongerThanAChunkArePassedOver) {
  const std::string list = "x a,1:1/1\n" + std::string(70, 'L') + " a,9:9/9\n" + "y a,2:2/2\ny a,3:3/3";
  for (size_t chunk : {size_t(10), size_t(11), size_t(20), size_t(33)})
    EXPECT_EQ(scan(list, "a", chunk), (std::vector<std::string>{"a=1:1/1", "a=2:2/2", "a=3:3/3"})) << chunk;
  EXPECT_EQ(scan(list, "a", 100).size(), 4u);
  EXPECT_TRUE(scan(list, "a", 1).empty());  // no line fits
}

TEST(UserlistScan, StopsWhenTheCallerHasEnough) {
  std::string list;
  for (int i = 0; i < 200; ++i) list += "Smith Ann Smith,2:450/" + std::to_string(i) + "\n";
  EXPECT_EQ(scan(list, "ann", 64, 50).size(), 50u);
  EXPECT_EQ(scan(list, "ann", 64).size(), 200u);
  EXPECT_EQ(scan(list, "ann", 64).back(), "Ann Smith=2:450/199");
}
