// The day-numbered files of a nodelist base name: "<base>.<kind>NN",
// matched ignoring case, NN being two digits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talmir::nodelist {

constexpr const char* INDEX_KIND = "i";
constexpr const char* USERLIST_KIND = "u";

struct NumberedFile {
  std::string name;  // as on disk
  int number = 0;    // 0 .. 99
};

// -1 when the name is not "<base>.<kind>NN".
int fileNumber(const std::string& name, const std::string& base, const std::string& kind);
// Every such file of the directory ("" is the current one).
std::vector<NumberedFile> numberedFiles(const std::string& dir, const std::string& base,
                                        const std::string& kind);
// The path of the highest-numbered one; empty when there is none.
std::string newestNumberedFile(const std::string& dir, const std::string& base, const std::string& kind);
// True when `nlpath` is configured and a domain lists the zone.
bool zoneHasNodelist(uint16_t zone);
// The same for the domain of the zone in the configured nodelist directory;
// empty without `nlpath` or without a domain for the zone.
std::string newestDomainFile(uint16_t zone, const std::string& kind);

}  // namespace talmir::nodelist
