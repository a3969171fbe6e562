// FidoNet addresses: the record, the one text grammar, the two written forms
// and batch patterns.
#pragma once

#include <cstdint>
#include <optional>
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
// The address a text written by a user names, or nothing when it names none:
// "zone:net/node[.point]", or with useDefaults "net/node[.point]" and
// "node[.point]", and ".point" (of the own node), each with an optional
// "@domain". A number beyond 65535, a part without digits or any other text
// makes it no address; it is never wrapped or read as node 0.
std::optional<FtnAddress> parseAddressText(std::string_view text, bool useDefaults);
std::string formatAddress(const FtnAddress& address);
bool addressMatchesPattern(const FtnAddress& address, std::string_view pattern);
// False for a pattern no address can match: no "/" after the zone, or a
// field that is none of a number, "*", "n*" and "*n".
bool isUsablePattern(std::string_view pattern);

}  // namespace talmir::ftn
