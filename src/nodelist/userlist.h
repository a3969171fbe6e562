// Scanning a user list: lines of a first word, a blank, the sysop's name, a
// comma and the node's address, ended by a line feed.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "nodelist/byte_source.h"

namespace talmir::nodelist {

constexpr size_t USERLIST_CHUNK = 256000;

// Answers true to go on scanning.
using UserMatch = std::function<bool(std::string_view sysop, std::string_view addressText)>;

// Reads the list in chunks of whole lines and calls onMatch for every line
// whose name (after its first blank) or surname (its first word) begins with
// `name`, ignoring case. The
// address text ends at a carriage return. Lines without a comma, and lines
// longer than a chunk, are passed over.
void scanUserlist(const ByteSource& source, std::string_view name, size_t chunkSize,
                  const UserMatch& onMatch);

}  // namespace talmir::nodelist
