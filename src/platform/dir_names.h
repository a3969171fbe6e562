// A directory's entry names without a status call per entry, for listings
// of large outbound directories where only the names matter.
#pragma once

#include <string>
#include <vector>

namespace talmir::platform {

struct EntryName {
  std::string name;
  bool isDirectory = false;
  bool isRegularFile = false;
};

// Entries of `dir` without "." and ".."; false when it cannot be read.
bool listEntryNames(const std::string& dir, std::vector<EntryName>& out);

}  // namespace talmir::platform
