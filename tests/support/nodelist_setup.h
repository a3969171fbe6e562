// A nodelist for the lookup in a temporary directory: the settings point
// `nlpath` at it, and talmir-nlc compiles lists written there.
#pragma once

#include <string>

#include "support/test_support.h"

namespace talmir::testing {

// nlpath := dir; the domain table must already list the zones (nodelist
// base name "nodelist", as useTemporaryOutbound sets it).
void useNodelistDir(const std::string& dir);

// The list with the CRC its first line ends in (": NNNNN") made right for
// the text that follows.
std::string withListCrc(std::string list);

// Runs the built talmir-nlc in `cwd`.
RunResult runNlc(const std::vector<std::string>& args, const std::string& cwd);

// Writes `nodelist` as dir + "NODELIST.017" (and `points`, when not empty,
// as "POINTS.017") and compiles them into dir + "nodelist.i17" / ".u17".
RunResult compileNodelist(const std::string& dir, const std::string& nodelist,
                          const std::string& points = "");

}  // namespace talmir::testing
