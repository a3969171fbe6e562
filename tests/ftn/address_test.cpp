#include "ftn/address.h"

#include <gtest/gtest.h>

#include <optional>

#include "ftn/domains.h"

using namespace talmir;
using ftn::ADDRESS_UNSET;
using ftn::FORM_3D;
using ftn::FORM_4D;
using ftn::FtnAddress;

namespace {

constexpr uint16_t U = ADDRESS_UNSET;

struct AddressFixture : ::testing::Test {
  void SetUp() override { ftn::ownAddress = {2, 450, 100}; }
  void TearDown() override {
    ftn::ownAddress = {};
    ftn::domains.clear();
  }
};

}  // namespace

TEST_F(AddressFixture, Parse) {
  struct Case {
    const char* text;
    bool defaults;
    FtnAddress expected;
  } cases[] = {
      {"2:450/100.1@fidonet", false, {2, 450, 100, 1, FORM_4D}},
      {".7", false, {2, 450, 100, 7, FORM_4D}},
      {".7", true, {2, 450, 100, 7, FORM_4D}},
      {"100", true, {2, 450, 100, 0, FORM_3D}},
      {"100", false, {U, U, 100, 0, FORM_3D}},
      {"450/100", true, {2, 450, 100, 0, FORM_3D}},
      {"450/100", false, {U, 450, 100, 0, FORM_3D}},
      {"2:450/100.0", false, {2, 450, 100, 0, FORM_3D}},
      {"2:450", false, {2, 450, 2, 0, FORM_3D}},
      {"2:450", true, {2, 450, 2, 0, FORM_3D}},
      {"1:2/3.4.5", false, {1, 2, 3, 5, FORM_4D}},
      {"abc", false, {U, U, 0, 0, FORM_3D}},
  };
  for (const auto& c : cases) EXPECT_EQ(ftn::parseAddress(c.text, c.defaults), c.expected) << c.text;
}

TEST_F(AddressFixture, Validity) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"2:450/100", true}, {"2:0/1", false},    {"2:450/0", true}, {"0:450/1", false},
      {"100", false},      {"2:450/1.3", true}, {"abc", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ftn::isValidAddress(ftn::parseAddress(c.text, false)), c.valid) << c.text;
}

TEST_F(AddressFixture, Format) {
  EXPECT_EQ(ftn::formatAddress(ftn::parseAddress("2:450/100.0", false)), "2:450/100");
  EXPECT_EQ(ftn::formatAddress(ftn::parseAddress("2:450/100.7", false)), "2:450/100.7");
  EXPECT_EQ(ftn::formatAddress({65000, 1, 2, 3, FORM_4D}), "65000:1/2.3");
}

TEST_F(AddressFixture, DomainLookupTakesFirstListingZone) {
  ftn::domains = {{"fidonet", "outbound", "nodelist", "1-6"}, {"othernet", "other", "othernl", "*"}};
  std::string name = "untouched";
  EXPECT_EQ(ftn::findDomainForZone(3, &name), 0);
  EXPECT_EQ(name, "fidonet");
  EXPECT_EQ(ftn::findDomainForZone(99, &name), 1);
  EXPECT_EQ(name, "othernet");
  ftn::domains.pop_back();
  name = "untouched";
  EXPECT_EQ(ftn::findDomainForZone(99, &name), -1);
  EXPECT_EQ(name, "untouched");
}

TEST_F(AddressFixture, BatchPatterns) {
  FtnAddress node{2, 450, 100, 0, FORM_3D};
  FtnAddress point{2, 450, 100, 7, FORM_4D};
  FtnAddress other{1, 450, 12, 0, FORM_3D};
  struct Case {
    const char* pattern;
    bool node, point, other;
  } cases[] = {
      {"2:450/*", true, true, false},      {"450/1*", true, true, true},
      {"2:450/100.*", false, true, false}, {"2:450/100.0", true, false, false},
      {"2:450", false, false, false},      {"*:*/*", true, true, true},
      {"2:450/100", true, true, false},    {"2:450/100.7", false, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ftn::addressMatchesPattern(node, c.pattern), c.node) << c.pattern;
    EXPECT_EQ(ftn::addressMatchesPattern(point, c.pattern), c.point) << c.pattern;
    EXPECT_EQ(ftn::addressMatchesPattern(other, c.pattern), c.other) << c.pattern;
  }
}

TEST_F(AddressFixture, TextThatIsNoWholeAddressIsRejected) {
  struct Case {
    const char* text;
    bool defaults;
    std::optional<FtnAddress> expected;
  } cases[] = {
      {"2:450/100", false, FtnAddress{2, 450, 100, 0, FORM_3D}},
      {"2:450/100.7@fidonet", false, FtnAddress{2, 450, 100, 7, FORM_4D}},
      {"2:450/0", false, FtnAddress{2, 450, 0, 0, FORM_3D}},
      {"2:450/100.0", false, FtnAddress{2, 450, 100, 0, FORM_3D}},
      {".7", false, FtnAddress{2, 450, 100, 7, FORM_4D}},
      {"16", true, FtnAddress{2, 450, 16, 0, FORM_3D}},
      {"451/16.2", true, FtnAddress{2, 451, 16, 2, FORM_4D}},
      {"2:450/65534", false, FtnAddress{2, 450, 65534, 0, FORM_3D}},
      // Beyond 16 bits, never wrapped (70000 would be node 4464).
      {"2:450/70000", false, std::nullopt},
      {"2:450/1.65536", false, std::nullopt},
      {"99999:1/1", false, std::nullopt},
      // No digits where a number belongs, never node 0.
      {"foo", false, std::nullopt},
      {"foo", true, std::nullopt},
      {"2:450/", false, std::nullopt},
      {"2:/1", false, std::nullopt},
      {"2:450/1.", false, std::nullopt},
      {"", true, std::nullopt},
      // Anything after it.
      {"2:450/2;x", false, std::nullopt},
      {"2:450/2 ", false, std::nullopt},
      {"2:450/2x", false, std::nullopt},
      {"2:450/2@", false, std::nullopt},
      {"2:450/2@fido net", false, std::nullopt},
      // Incomplete without defaults, or not valid at all.
      {"450/16", false, std::nullopt},
      {"16", false, std::nullopt},
      {"2:313", false, std::nullopt},
      {"0:450/1", false, std::nullopt},
      {"2:0/1", false, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ftn::parseAddressText(c.text, c.defaults), c.expected) << c.text;
}
