// Changes of outbound files that survive a crash at any point.
//
// The crash model: the process may be killed at any point (SIGKILL, a fatal
// error), and the machine may lose power or its kernel may crash at any
// point. A rename within one file system is atomic: after either, the name
// leads to the old file or the new one. What a power cut keeps is what was
// synced: ext4 (default data=ordered) and xfs journal their metadata and
// commit it every few seconds, in order, but write data back later, so a
// file renamed into place unsynced can come back empty while the rename
// and the removal of its sources are kept. So new content is synced before
// the rename that makes it visible, the directory after it, and nothing
// the new content replaces goes before both are on the disk. A file system
// without ordered metadata (or a disk that lies about its cache) is outside
// this model.
//
// The cost is the waits for the disk: a join alone syncs twice (the new
// file, the intent record), a few milliseconds each on a real disk, and its
// directory once more; a flow line added syncs twice. A command over many
// nodes (SettleTogether) builds its joins and their records first and
// commits them together, up to a hundred and more at a time: one sync of
// the file system (syncfs) puts all their new files and records on the
// disk, then come the renames, and each directory is synced once at its
// end; a few waits a command, not two a join. That sync writes back
// whatever else waits on that file system too. Plain renames (a flavour change without a join, freezing) make no
// new content and sync nothing: a power cut leaves the old name or the new
// one. The figures are in the README (bench/sync_cost.sh measures them).
//
// A rename into a free name, a rename over an empty file and the removal of
// an empty file are single steps. A join (several files into one) is not,
// so it runs as a small transaction whose every state is either what the
// mailer may send or what the next run of TALMIR finishes first:
//
//  1. the joined content is written to a new file in the work directory
//     (outbound/work_dir.h) and synced; the target and the sources are not
//     touched;
//  2. an intent record is written there (outbound/intent_record.h): the new
//     file, the target, where each source will be put aside, and any renames
//     that must follow; it is synced (on ext4 and xfs the sync of a new file
//     puts its name on the disk too);
//  3. each source is renamed into the work directory, out of the mailer's
//     sight (a source that cannot be moved undoes everything: the target
//     stays as it was, the failure is logged);
//  4. the new file is renamed over the target: the commit;
//  5. the renames that follow it are done; once the directories of the
//     commit and of these renames are synced, the put-aside sources and the
//     intent record are removed (a command over many nodes syncs each
//     directory once, at its end: SettleTogether).
//
// Joins committed together keep this order: no source moves before every
// new file and record of the batch is on the disk, and nodes keep their
// busy flags until their joins are committed. A power cut before that
// leaves records whose new files still exist: the next run undoes them.
//
// A crash before step 2 ends leaves only a file of the work directory that
// the next run deletes. After it, the next run reads the record: while the
// new file still exists the commit has not happened, and the sources are put
// back where they were (then the new file and the record go); once it is
// gone the commit has happened, and steps 5 are finished. The busy flag of
// the node stays until then, so the mailer never sees a state in between.
// The next run acts only on a record it can trust (intent_record.h).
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

// While one of these lives, joins that are committed leave their clean-up
// (the sync of the directories they changed, then the removal of their
// put-aside sources and records) to its end, so that a command over many
// nodes syncs each directory once rather than once per join. Their targets
// are in place and may be sent meanwhile.
struct SettleTogether {
  SettleTogether();
  SettleTogether(const SettleTogether&) = delete;
  SettleTogether& operator=(const SettleTogether&) = delete;
  ~SettleTogether();
};

// While one of these lives, the intent records of joins carry `text`, the
// log line of the change they are part of ("Changed 2:450/8 to C"), so
// that a run finishing one after an interruption logs the change as it was.
struct ChangeNote {
  explicit ChangeNote(const std::string& text);
  ChangeNote(const ChangeNote&) = delete;
  ChangeNote& operator=(const ChangeNote&) = delete;
  ~ChangeNote();
};

// While a SettleTogether lives, joins are built at once and answered as
// joined, and committed together: when it ends, when enough are waiting,
// or when a later change touches one of their paths (these commit the
// waiting ones first). Their busy flags stay until then (busy_flags.h).
void commitWaiting();
void commitWaitingTouching(const std::vector<std::string>& paths);
bool joinsWaiting();

// Commits the waiting joins and settles what waits for a SettleTogether,
// then resolves the intent records of this process that are still open (a
// fatal error broke a change off).
// For the way out of the program.
void finishPendingChanges();

}  // namespace talmir::outbound
