// Temporary files a killed run leaves behind. Each such name carries the id
// of the process that made it, so that a later run can tell its own kind's
// leftovers (their maker is gone) from the work of a run still going.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talmir::platform {

// The process id after `marker` at the end of a name ("x.i17.tmp123" with
// marker ".tmp" gives 123); 0 when the name does not end so.
long idAfterMarker(std::string_view name, std::string_view marker);

// The names TALMIR writes beside mail before a rename makes them mail: a
// packet rewritten as "<name less its last 3 characters>qzp<pid>" and a
// bundle repacked as "<pid, 8 hex digits>.qza". No mailer sends either.
constexpr const char* PACKET_REWRITE_MARK = ".qzp";
constexpr const char* BUNDLE_REPACK_EXTENSION = ".qza";
// The pid such a name carries; 0 for other names.
long makerOfOutboundTemporary(std::string_view name);

// Removes the regular files of `dir` (never a symlink, never a directory)
// for which `makerOf` answers a process id that no running process has;
// `makerOf` answers 0 for a name not of its forms. Answers the names removed.
std::vector<std::string> removeLeftovers(const std::string& dir,
                                         const std::function<long(std::string_view name)>& makerOf);

}  // namespace talmir::platform
