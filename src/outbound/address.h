// FidoNet addresses: the record, the one text grammar, the two written forms,
// batch patterns and the domain table that ties zones to directories.
#pragma once

#include <cstdint>
#include <string>

namespace talmir::outbound {

constexpr uint16_t ADDRESS_UNSET = 65535;

enum AddressForm : uint16_t {
  FORM_3D = 1,
  FORM_4D = 2,
};

struct FtnAddress {
  uint16_t zone = ADDRESS_UNSET;
  uint16_t net = ADDRESS_UNSET;
  uint16_t node = ADDRESS_UNSET;
  uint16_t point = ADDRESS_UNSET;
  uint16_t form = FORM_3D;

  bool operator==(const FtnAddress&) const = default;
};

struct OwnAddress {
  uint16_t zone = ADDRESS_UNSET;
  uint16_t net = ADDRESS_UNSET;
  uint16_t node = ADDRESS_UNSET;
};

struct DomainEntry {
  std::string name;          // up to 20
  std::string outboundName;  // up to 8
  std::string nodelistName;  // up to 8
  std::string zoneList;      // up to 100
};

constexpr size_t DOMAIN_NAME_MAX = 20;
constexpr size_t DOMAIN_OUTBOUND_MAX = 8;
constexpr size_t DOMAIN_NODELIST_MAX = 8;
constexpr size_t DOMAIN_ZONELIST_MAX = 100;

// The system's own zone, net and node, set after the configuration is read.
extern OwnAddress ownAddress;

// The text is cut at its first "@"; with useDefaults missing zone and net come from ownAddress.
FtnAddress parseAddress(std::string_view text, bool useDefaults);
bool isValidAddress(const FtnAddress& address);
std::string formatAddress(const FtnAddress& address);
// Index of the first domain listing the zone, or -1; copies its name to nameOut when found.
int findDomainForZone(uint16_t zone, std::string* nameOut);
bool addressMatchesPattern(const FtnAddress& address, std::string_view pattern);

}  // namespace talmir::outbound
