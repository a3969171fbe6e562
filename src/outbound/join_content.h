// The content of a joined file, written into a new file: flow lines (each
// attached path once) and packets (the messages of all, one header, one end
// marker). Every file is read a chunk or a line at a time, so that joining
// files of any size takes a bounded amount of memory (flow joins also keep
// the keys of the lines written). Nothing is changed in place: the caller
// renames the new file over the target (outbound/transaction.h).
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ftn/address.h"
#include "platform/file_handle.h"

namespace talmir::outbound {

// Longest flow or request line a join takes; a longer one makes the join fail.
constexpr size_t FLOW_LINE_MAX = 65536;

using PathRewrites = std::vector<std::pair<std::string, std::string>>;  // old path, new path

// Writes the lines of `base` (when not empty) and then every line of the
// sources whose key is not written yet; the key is the line without a
// leading marker ("^", "#", "~", "!", "@"), compared as the file system
// compares paths (case counts). A source line naming a path of `rewrites`
// is written with the new path. False (reason logged) when a file cannot be
// read or written.
bool writeFlowJoin(platform::FileHandle& out, const std::string& base,
                   const std::vector<std::string>& sources, const PathRewrites& rewrites);

// Writes `base` (or, when empty, the first source) without its end marker,
// the messages of every other source (after their 58-byte headers) and one
// end marker. False (reason logged) unless every file is a whole packet:
// its header and the 2-byte end marker. With `destination`, a header taken
// from a source (no base) is addressed to it (outbound/packet_destination.h).
bool writePacketJoin(platform::FileHandle& out, const std::string& base,
                     const std::vector<std::string>& sources, const ftn::FtnAddress* destination = nullptr);

enum class LineAdded { ADDED, PRESENT, REPLACED, FAILED };

// Writes the lines of `base` (when not empty; a last line without its end
// gets CR LF) and `line` with CR LF, unless a line of `base` not yet sent
// has the same key (a rerun of the same POLL, REQUEST or attach adds
// nothing twice). A line not yet sent with the same key but another marker
// (the file attached anew with or without "^" or "#") is REPLACED by `line`
// in its place, the old line handed back in `replaced`. FAILED (logged)
// when a file cannot be read or written.
LineAdded writeWithLine(platform::FileHandle& out, const std::string& base, const std::string& line,
                        std::string* replaced = nullptr);

// The path a flow line names: the line without its line end and its marker.
std::string flowLinePath(const std::string& line);

// The old paths of `renames` that lines of the flow file name.
std::set<std::string> namedPaths(const std::string& flowPath, const PathRewrites& renames);

}  // namespace talmir::outbound
