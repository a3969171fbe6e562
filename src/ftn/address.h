// FidoNet addresses: the record, the one text grammar, the two written forms
// and batch patterns.
#pragma once

#include <cstdint>
#include <string>

namespace talmir::ftn {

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

// The system's own zone, net and node, set after the configuration is read.
extern OwnAddress ownAddress;

// The text is cut at its first "@"; with useDefaults missing zone and net come from ownAddress.
FtnAddress parseAddress(std::string_view text, bool useDefaults);
bool isValidAddress(const FtnAddress& address);
std::string formatAddress(const FtnAddress& address);
bool addressMatchesPattern(const FtnAddress& address, std::string_view pattern);

}  // namespace talmir::ftn
