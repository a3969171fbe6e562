// The intent record of a join (outbound/transaction.h) as text, and the
// checks a record must pass before the next run acts on it. Anyone who may
// write into the outbound can put a file into the work directory, and the
// program often runs as root or as the mailer's user: a record naming a path
// outside the outbound would have it delete or move any file. So a record is
// acted on only when every path in it lies where this program puts such
// paths, under a name of the form it gives them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace talmir::outbound {

using PathPairs = std::vector<std::pair<std::string, std::string>>;

struct IntentRecord {
  std::string newPath;  // the joined file in the work directory
  std::string target;
  PathPairs asides;  // source, where it was put aside
  PathPairs moves;   // renames after the commit
  // What the change was, as its log line says it ("Changed 2:450/8 to C"):
  // the next run that finishes it says so too. Empty in records of older
  // versions, which have no such line.
  std::string change;
};

// The longest change text a record carries.
constexpr size_t INTENT_CHANGE_MAX = 200;

std::string formatIntentRecord(const IntentRecord& record);
// False for a record that is not whole (its maker was stopped writing it) or
// is no record of ours. A change text that is not usable (longer than
// INTENT_CHANGE_MAX, anything but printable ASCII) is not written.
bool parseIntentRecord(const std::string& text, IntentRecord& record);

// Why the paths of a record are not acceptable for the work directory
// `workDir` (closing "/") and the maker's token `owner`; "" when they are:
// the joined file and the put-aside sources are work files of that maker in
// `workDir`; the target, the sources and the renames are outbound names in
// its zone directory, a point directory of it, or a zone directory of the
// same domain beside it (a readdress across zones joins there). No "..",
// no empty or "." component. The change text is one this program writes,
// as it goes into the log. Looks at the text only.
std::string intentPathsProblem(const IntentRecord& record, const std::string& workDir,
                               const std::string& owner);

// The same for the flag path of a busy flag's record: a ".bsy" name there.
std::string flagPathProblem(const std::string& flagPath, const std::string& workDir);

// Why the directories of `path` below the outbound parent cannot be trusted:
// one of them is a symlink or no directory. "" when none.
std::string symlinkedComponent(const std::string& path, const std::string& workDir);

// Why a work file or the work directory cannot be trusted: not a regular file
// (or directory), not owned by the running user, or writable by others. ""
// when it can.
std::string untrustedEntry(const std::string& path, bool directory);

}  // namespace talmir::outbound
