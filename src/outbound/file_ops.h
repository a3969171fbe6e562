// The three file primitives the node operations and the detail view share:
// move-or-merge one file, join two flow files or request lists, join two
// packets; and the per-file freeze, unfreeze and move to another address.
// Paths are complete file paths.
#pragma once

#include <string>

#include "ftn/address.h"

namespace talmir::outbound {

struct DirectoryCache;

enum MergeResult : int {
  MERGE_SOURCE_EMPTY = 1,    // the source was empty and was deleted
  MERGE_MOVED = 2,           // no target: the source took its name
  MERGE_JOINED = 3,          // both had content: joined, source deleted
  MERGE_REPLACED_EMPTY = 4,  // the target was empty: deleted, the source took its name
  MERGE_FAILED = -1,         // the target could not be examined or the move failed; nothing lost
  MERGE_NOT_JOINED = -2,     // both have content and cannot be joined; both kept
};

// The target name is matched ignoring case: a target that exists in another
// case is merged with, never doubled. The join is chosen by the target's class.
int moveOrMergeFile(const std::string& source, const std::string& target, DirectoryCache* cache = nullptr);

// How a source is joined into a target whose own name does not say it (the
// transient names of a flavour change).
enum class JoinKind { BY_TARGET_CLASS, FLOW_LINES, PACKET };
int mergeFileInto(const std::string& source, const std::string& target, JoinKind kind,
                  DirectoryCache* cache = nullptr);

// Adds every source line whose key the target does not hold yet; the key is
// the line without a leading marker ("^", "#", "~", "!", "@"), ignoring case.
// False when either file cannot be read or the target not written.
bool appendFlowLines(const std::string& source, const std::string& target);

// Adds the messages of the source packet to the target. Only whole packets
// are joined: the source must hold its 58-byte header and both must end in
// the 2-byte end marker; otherwise both stay as they were, the failure is
// logged and false answered.
bool appendPacket(const std::string& source, const std::string& target);

// Give one file (`name`, in the directory of `path`) its frozen or unfrozen
// name with moveOrMergeFile. Answer the merge result, or 0 when the file's
// class has no such form (the file is left alone).
int freezeFile(const std::string& name, const std::string& path, DirectoryCache* cache = nullptr);
int unfreezeFile(const std::string& name, const std::string& path, DirectoryCache* cache = nullptr);

// Moves one file of the source node to the target node under the target's
// base name, keeping the extension; creates the target's last directory level.
int moveFileToAddress(const std::string& name, const ftn::FtnAddress& source, const ftn::FtnAddress& target,
                      DirectoryCache* cache = nullptr);

}  // namespace talmir::outbound
