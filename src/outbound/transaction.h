// Changes of outbound files that survive a crash at any point.
//
// A rename into a free name, a rename over an empty file and the removal of
// an empty file are single steps. A join (several files into one) is not,
// so it runs as a small transaction whose every state is either what the
// mailer may send or what the next run of TALMIR finishes first:
//
//  1. the joined content is written to a new file in the work directory
//     (outbound/work_dir.h); the target and the sources are not touched;
//  2. an intent record is written there: the new file, the target, where each
//     source will be put aside, and any renames that must follow;
//  3. each source is renamed into the work directory, out of the mailer's
//     sight (a source that cannot be moved undoes everything: the target
//     stays as it was, the failure is logged);
//  4. the new file is renamed over the target: the commit;
//  5. the renames that follow it are done, the put-aside sources and the
//     intent record removed.
//
// A crash before step 2 ends leaves only a file of the work directory that
// the next run deletes. After it, the next run reads the record: while the
// new file still exists the commit has not happened, and the sources are put
// back where they were (then the new file and the record go); once it is
// gone the commit has happened, and steps 5 are finished. The busy flag of
// the node stays until then, so the mailer never sees a state in between.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ftn/address.h"
#include "outbound/join_content.h"

namespace talmir::outbound {

struct DirectoryCache;

enum class JoinContent { FLOW_LINES, PACKET };

struct JoinPlan {
  std::string target;  // full path: the existing name, or the new one (lower case)
  JoinContent content = JoinContent::FLOW_LINES;
  std::vector<std::string> sources;                        // regular files with content
  PathRewrites rewrites;                                   // flow lines naming these paths get the new ones
  std::vector<std::pair<std::string, std::string>> moves;  // renames after the commit
  // A packet moved to another node: a header taken from a source names it.
  std::optional<ftn::FtnAddress> destination;
};

enum class JoinOutcome { JOINED, NOT_JOINED, FAILED };

// Runs the plan; NOT_JOINED and FAILED leave every file as it was (logged).
JoinOutcome runJoin(const JoinPlan& plan, DirectoryCache* cache);

// Writes `target` anew with `line` and CR LF added at its end (a target
// whose last line has no line end gets one first); a missing target is
// made. One rename puts it in place. PRESENT, with nothing changed, when the
// target holds the line already; REPLACED when it held the file with another
// marker, the old line handed back in `replaced` (outbound/join_content.h).
LineAdded appendLineSafely(const std::string& target, const std::string& line, DirectoryCache* cache,
                           std::string* replaced = nullptr);

enum class IntentResolved {
  RESOLVED,  // the change was finished or undone
  TORN,      // the record is not whole: nothing was changed by its maker yet; it is removed
  REFUSED,   // the record or its directory is not trusted (outbound/intent_record.h):
             // nothing is touched, the failure is logged and noted for the exit code
};

// Finishes or undoes the change an intent record describes (the record's
// maker is gone, or is this process on its way out).
IntentResolved resolveIntent(const std::string& intentPath);

// Resolves the intent records of this process that are still open (a fatal
// error broke a change off). For the way out of the program.
void finishPendingChanges();

}  // namespace talmir::outbound
