// The file primitives the node operations and the detail view share:
// move-or-merge one file, gather several into one, join two flow files or
// request lists, join two packets; and the per-file freeze, unfreeze and
// move to another address. Paths are complete file paths. Every change is
// crash-safe (outbound/transaction.h), acts only on regular files (a
// symlink, pipe or device is logged and left alone) and reads in bounded
// chunks; a failure is logged and noted for the run's exit code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ftn/address.h"
#include "outbound/transaction.h"

namespace talmir::outbound {

struct DirectoryCache;

enum MergeResult : int {
  MERGE_SOURCE_EMPTY = 1,    // the source was empty and was deleted
  MERGE_MOVED = 2,           // no target: the source took its name
  MERGE_JOINED = 3,          // both had content: joined, source deleted
  MERGE_REPLACED_EMPTY = 4,  // the target was empty: the source took its name
  MERGE_FAILED = -1,         // a file could not be examined or renamed; nothing lost
  MERGE_NOT_JOINED = -2,     // both have content and cannot be joined; both kept
};

// The target name is matched ignoring case: a target that exists in another
// case is merged with, never doubled. The join is chosen by the target's class.
int moveOrMergeFile(const std::string& source, const std::string& target, DirectoryCache* cache = nullptr);

// Every source into `target` (made, lower case, when missing), joined as
// `content` in one change: the target's own lines or messages first, then the
// sources' in order. Answers how many sources were handled (moved, joined, or
// removed when empty); 0 when the change failed (logged, nothing changed).
// An empty source (a poll) is removed when something else goes to the target
// or it exists; otherwise the first one is moved there, so that the call stays.
// With `moves`, flow lines naming the `rewrites` get their new paths and the
// moves follow the commit in the same change (bundles that go with them).
// With `destination`, packets moved to another node name it in the header
// (as movePacketToNode does).
int gatherFiles(const std::vector<std::string>& sources, const std::string& target, JoinContent content,
                DirectoryCache* cache = nullptr, const PathRewrites& rewrites = {},
                const std::vector<std::pair<std::string, std::string>>& moves = {},
                const std::optional<ftn::FtnAddress>& destination = std::nullopt);

// Adds the source's lines (each attached path once; outbound/join_content.h)
// or messages to the target, which is written anew and renamed into place;
// the source stays as it is. False (logged) when either cannot be read, the
// files are not whole packets, or the target cannot be written.
bool appendFlowLines(const std::string& source, const std::string& target);
bool appendPacket(const std::string& source, const std::string& target);

// Give one file (`name`, in the directory of `path`) its frozen or unfrozen
// name with moveOrMergeFile. Answer the merge result, or 0 when the file's
// class has no such form (the file is left alone).
int freezeFile(const std::string& name, const std::string& path, DirectoryCache* cache = nullptr);
int unfreezeFile(const std::string& name, const std::string& path, DirectoryCache* cache = nullptr);

// A packet (plain or frozen) moved or joined to `target` in one change,
// addressed to `node` on the way when its header comes along (a target with
// messages keeps its own); a merge result.
int movePacketToNode(const std::string& source, const std::string& target, const ftn::FtnAddress& node,
                     DirectoryCache* cache = nullptr);

// Moves one file of the source node to the target node under the target's
// base name, keeping the extension; creates the target's last directory level.
// A packet is addressed to the target (movePacketToNode).
int moveFileToAddress(const std::string& name, const ftn::FtnAddress& source, const ftn::FtnAddress& target,
                      DirectoryCache* cache = nullptr);

}  // namespace talmir::outbound
