// TALMIR's own work directory in each zone directory, ".talmir/": joined
// files are built there before they are renamed into place, files a change
// takes out of the mailer's sight wait there until the change is done, the
// intent record of a change in progress lies there, and so does the record
// of every busy flag this program holds (a second name of the flag itself).
// The mailer never looks into it. Every name there starts with the token of
// the process that made it, so that the next run can tell what a process
// that is gone left behind (outbound/recovery.h).
#pragma once

#include <string>

namespace talmir::outbound {

constexpr const char* WORK_DIR_NAME = ".talmir";

// Kinds of work files, the extension of their names.
constexpr const char* WORK_NEW = "new";        // a joined file being built
constexpr const char* WORK_OLD = "old";        // a source a change has taken out of sight
constexpr const char* WORK_INTENT = "intent";  // what a change is doing
constexpr const char* WORK_FLAG = "bsy";       // the record of one of our busy flags

// The work directory (closing "/") of a node directory: a point directory's
// is its zone directory's.
std::string workDirFor(const std::string& nodeDir);
// Makes the work directory when it is missing; false (logged) when it cannot
// be made, the name is not a real directory, or it belongs to another user
// or others may write into it.
bool ensureWorkDir(const std::string& workDir);

// A fresh name for a work file of this process: "<token>_<n>.<kind>".
std::string newWorkName(const char* kind);
// The maker's token and the kind of a work file name; "" when it is none.
std::string workNameOwner(const std::string& name);
std::string workNameKind(const std::string& name);

}  // namespace talmir::outbound
