// Character sets by name: the names a configuration writes and the
// identifiers a message's kludges (CHRS, its older CHARSET, CODEPAGE) give.
#pragma once

#include <optional>
#include <string_view>

#include "charset/codepages.h"

namespace talmir::charset {

// A current identifier ("CP866", "LATIN-1", "UTF-8"), an alias in common use
// ("ISO-8859-1", "KOI8R", "UTF8") or an obsolete one still found in mail
// ("IBMPC", "+7_FIDO", "MAC"), ignoring case. The seven-bit national sets
// of level 1 read as ASCII. Nothing for a name no set answers to.
std::optional<Charset> charsetByName(std::string_view name);

// What the kludges of one message said about its character set.
struct CharsetKludges {
  std::optional<Charset> named;     // by CHRS or CHARSET (the first that names a known set)
  bool ibmpc = false;               // named "IBMPC": "any IBM code page", CODEPAGE says which
  std::optional<Charset> codepage;  // by CODEPAGE
};

// Takes one kludge line, the text after its ^A up to the line's end
// ("CHRS: CP866 2"). False when it is none of the three.
bool noteCharsetKludge(std::string_view line, CharsetKludges& seen);

// The set the kludges name; `fallback` when they name none this reader knows.
Charset charsetOf(const CharsetKludges& seen, Charset fallback);

}  // namespace talmir::charset
