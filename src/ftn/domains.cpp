#include "ftn/domains.h"

#include "core/text.h"

namespace talmir::ftn {

std::vector<DomainEntry> domains;

int findDomainForZone(uint16_t zone, std::string* nameOut) {
  for (size_t i = 0; i < domains.size(); ++i) {
    if (core::numberListContains(domains[i].zoneList.c_str(), zone)) {
      if (nameOut) *nameOut = domains[i].name;
      return static_cast<int>(i);
    }
  }
  return -1;
}

uint16_t firstListedZone(const DomainEntry& domain) {
  long zone = core::readNumber(domain.zoneList.substr(0, domain.zoneList.find_first_of(",-")));
  return zone > 0 && zone <= 0xFFFF ? static_cast<uint16_t>(zone) : 0;
}

}  // namespace talmir::ftn
