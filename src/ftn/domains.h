// The domain table that ties zones to outbound directories and nodelists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talmir::ftn {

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

// In configuration order; filled by the configuration reader.
extern std::vector<DomainEntry> domains;

// Index of the first domain listing the zone, or -1; copies its name to nameOut when found.
int findDomainForZone(uint16_t zone, std::string* nameOut);

// The first zone the domain's zone list names ("21,22" and "21-23" give 21),
// its default zone; 0 when the list starts with no number ("*").
uint16_t firstListedZone(const DomainEntry& domain);

}  // namespace talmir::ftn
