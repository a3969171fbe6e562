#include "app/outbound_watcher.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/change_coalescing.h"
#include "app/main_loop.h"
#include "core/app_state.h"
#include "core/log.h"
#include "core/shutdown.h"
#include "outbound/live_update.h"
#include "outbound/outbound_state.h"
#include "platform/clock.h"
#include "platform/file_watch.h"
#include "platform/files.h"
#include "platform/safe_files.h"
#include "platform/sync.h"
#include "views/outbound_window.h"

namespace talmir::app {

namespace {

struct Watcher {
  platform::DirectoryWatch watch;
  std::thread thread;
  std::atomic<bool> running{false};
  std::function<void()> tell;  // called on the thread
  // Between the thread and the main loop.
  std::mutex mutex;
  outbound::OutboundChanges pending;
  std::atomic<bool> handedOver{false};
  // The thread only: notices per directory since the last handover, and the
  // directories left unwatched while a flood of changes lasts.
  std::unordered_map<std::string, size_t> noticesPerDir;
  struct Flood {
    std::string dir;
    int64_t seconds = 0, nanoseconds = 0;  // the directory's time of change when last looked at
    uint32_t lookedAt = 0;
  };
  std::vector<Flood> floods;
  std::string parent;  // zone directories come and go here: never left unwatched
  // Main loop only.
  std::set<std::string> watched;
  std::set<std::string> refused;
  bool warned = false;
  uint64_t scansSeen = UINT64_MAX;
};

Watcher watcher;

void collect(std::vector<platform::DirectoryNotice>& notices) {
  std::lock_guard lock(watcher.mutex);
  // Notices come in runs of one directory.
  const std::string* lastDir = nullptr;
  std::unordered_map<std::string, outbound::NameNow>* names = nullptr;
  for (auto& n : notices) {
    if (n.kind == platform::DirectoryNotice::OVERFLOW) {
      watcher.pending.everything = true;
    } else if (n.kind == platform::DirectoryNotice::DIRECTORY_GONE) {
      watcher.pending.wholeDirs.insert(n.dir);
    } else {
      if (!lastDir || *lastDir != n.dir) {
        names = &watcher.pending.names[n.dir];
        lastDir = &n.dir;
      }
      ++watcher.noticesPerDir[n.dir];
      (*names)[std::move(n.name)] = !n.present       ? outbound::NameNow::GONE
                                    : n.isDirectory ? outbound::NameNow::DIRECTORY
                                                    : outbound::NameNow::FILE;
    }
  }
  notices.clear();
}

// A directory whose notices come faster than following them one by one pays
// (a CHANGE over every node, a tosser's run) is left unwatched while they
// last, and read whole once it is quiet: one reading of it, not one step a
// notice, and the system makes no notices meanwhile.
constexpr size_t FLOOD_NOTICES = 4096;
std::atomic<size_t> floodNotices{FLOOD_NOTICES};

void leaveFloodedUnwatched() {
  for (auto counted = watcher.noticesPerDir.begin(); counted != watcher.noticesPerDir.end();) {
    const std::string dir = counted->first;
    if (counted->second < floodNotices || dir == watcher.parent) {
      ++counted;
      continue;
    }
    counted = watcher.noticesPerDir.erase(counted);
    platform::EntryStatus now = platform::entryStatus(dir);
    platform::removeDirectoryWatch(watcher.watch, dir);
    watcher.floods.push_back({dir, now.modifiedSeconds, now.modifiedNanoseconds, platform::millisecondCounter()});
    std::lock_guard lock(watcher.mutex);
    watcher.pending.names.erase(dir);  // read whole later
  }
}

// Every COALESCE_MS a flooded directory is looked at: unchanged since the
// last look, it is watched again and then read whole (in that order, so no
// change falls between). True when one was.
bool takeBackQuietDirectories() {
  bool taken = false;
  const uint32_t now = platform::millisecondCounter();
  for (auto it = watcher.floods.begin(); it != watcher.floods.end();) {
    if (now - it->lookedAt < COALESCE_MS) {
      ++it;
      continue;
    }
    platform::EntryStatus status = platform::entryStatus(it->dir);
    if (status.kind == platform::EntryKind::DIRECTORY && (status.modifiedSeconds != it->seconds ||
                                                          status.modifiedNanoseconds != it->nanoseconds)) {
      it->seconds = status.modifiedSeconds;
      it->nanoseconds = status.modifiedNanoseconds;
      it->lookedAt = now;
      ++it;
      continue;
    }
    platform::addDirectoryWatch(watcher.watch, it->dir);
    {
      std::lock_guard lock(watcher.mutex);
      watcher.pending.wholeDirs.insert(it->dir);
    }
    it = watcher.floods.erase(it);
    taken = true;
  }
  return taken;
}

int msUntilNextLook() {
  if (watcher.floods.empty()) return platform::WAIT_FOREVER;
  const uint32_t now = platform::millisecondCounter();
  int soonest = static_cast<int>(COALESCE_MS);
  for (const auto& flood : watcher.floods) {
    const uint32_t since = now - flood.lookedAt;
    soonest = std::min(soonest, since >= COALESCE_MS ? 0 : static_cast<int>(COALESCE_MS - since));
  }
  return soonest;
}

// While changes wait, the thread naps between reads so that a burst is read
// in large blocks, not a wake-up per notice; far below the system's queue.
constexpr auto GATHER_NAP = std::chrono::milliseconds(2);

void watchLoop() {
  std::vector<platform::DirectoryNotice> notices;
  ChangeCoalescing timing;
  while (watcher.running) {
    int timeout = msUntilChangesDue(timing, platform::millisecondCounter());
    const int look = msUntilNextLook();
    if (look != platform::WAIT_FOREVER && (timeout == platform::WAIT_FOREVER || look < timeout)) timeout = look;
    if (timeout != 0) platform::waitForDirectoryNotices(watcher.watch, timeout, notices);
    if (!watcher.running) break;
    const bool came = !notices.empty();
    if (came) {
      collect(notices);
      leaveFloodedUnwatched();
      noteChangesArrived(timing, platform::millisecondCounter());
    }
    if (takeBackQuietDirectories()) noteChangesArrived(timing, platform::millisecondCounter());
    if (msUntilChangesDue(timing, platform::millisecondCounter()) == 0) {
      noteChangesHandedOver(timing);
      watcher.noticesPerDir.clear();
      watcher.handedOver = true;
      watcher.tell();
    } else if (came) {
      std::this_thread::sleep_for(GATHER_NAP);
    }
  }
}

const char* refusalText(platform::WatchAdd why) {
  return why == platform::WatchAdd::LIMIT
             ? "the user's limit of watches is reached (fs.inotify.max_user_watches)"
             : "its file system gives no change notices";
}

// Watches what the list is made of now; answers the directories watched anew.
std::vector<std::string> syncWatches() {
  std::vector<std::string> added;
  std::set<std::string> wanted;
  const std::vector<std::string> followed = outbound::followedDirectories();
  // The parent matters for the zone directories in it, not for what is
  // written there (a log, the nodelist), unless it holds mail itself.
  const bool parentHoldsMail = outbound::isScannedDirectory(watcher.parent);
  for (const std::string& dir : followed) {
    wanted.insert(dir);
    if (watcher.watched.count(dir)) continue;
    platform::WatchAdd result =
        platform::addDirectoryWatch(watcher.watch, dir, dir == watcher.parent && !parentHoldsMail);
    if (result == platform::WatchAdd::ADDED) {
      watcher.watched.insert(dir);
      watcher.refused.erase(dir);
      added.push_back(dir);
      continue;
    }
    if (!platform::pathExists(dir) || !watcher.refused.insert(dir).second || watcher.warned) continue;
    watcher.warned = true;
    core::writeLog(std::string("+WARNING: cannot watch ") + dir + ": " + refusalText(result) +
                   "; its changes show at the next forced rescan");
  }
  for (auto it = watcher.watched.begin(); it != watcher.watched.end();) {
    if (wanted.count(*it)) {
      ++it;
      continue;
    }
    platform::removeDirectoryWatch(watcher.watch, *it);
    it = watcher.watched.erase(it);
  }
  for (auto it = watcher.refused.begin(); it != watcher.refused.end();)
    it = wanted.count(*it) ? std::next(it) : watcher.refused.erase(it);
  return added;
}

void redrawAfterChange() {
  keepCursorInList(mainLoop.cursor, nodeCount(), listPage());
  views::readShownDates(mainLoop.cursor.index, mainLoop.cursor.offset);
  redrawNodeList();
}

}  // namespace

void startOutboundWatcher(std::function<void()> tell) {
  if (watcher.running) return;
  watcher.tell = std::move(tell);
  watcher.noticesPerDir.clear();
  watcher.floods.clear();
  watcher.parent = core::appState.outboundParent;
  watcher.watched.clear();
  watcher.refused.clear();
  watcher.warned = false;
  if (!platform::openDirectoryWatch(watcher.watch)) {
    core::writeLog(
        "+WARNING: the system gives no change notices; the outbound shows changes at forced rescans");
    watcher.warned = true;
    return;
  }
  outbound::outboundState.followChanges = true;
  // The listings of the last scan are kept in step from here on.
  watcher.scansSeen = outbound::outboundState.scans;
  syncWatches();
  watcher.running = true;
  watcher.thread = platform::startThread("outbound-watch", watchLoop);
  core::shutdownSteps.stopOutboundWatcher = [] { stopOutboundWatcher(); };
}

void stopOutboundWatcher() {
  if (watcher.thread.joinable()) {
    watcher.running = false;
    platform::wakeDirectoryWatch(watcher.watch);
    watcher.thread.join();
  }
  platform::closeDirectoryWatch(watcher.watch);
  watcher.watched.clear();
  {
    std::lock_guard lock(watcher.mutex);
    watcher.pending = outbound::OutboundChanges{};
  }
  watcher.handedOver = false;
  outbound::outboundState.followChanges = false;
  core::shutdownSteps.stopOutboundWatcher = nullptr;
}

bool followOutboundChanges() {
  if (!outbound::outboundState.followChanges) return false;
  bool updated = false, applied = false;
  if (watcher.handedOver.exchange(false)) {
    outbound::OutboundChanges changes;
    {
      std::lock_guard lock(watcher.mutex);
      std::swap(changes, watcher.pending);
    }
    applied = !changes.empty();
    if (applied) updated = outbound::applyOutboundChanges(changes).listChanged;
  }
  // New directories are read again once watched: what came before the watch
  // was not noticed.
  if (applied || watcher.scansSeen != outbound::outboundState.scans) {
    watcher.scansSeen = outbound::outboundState.scans;
    outbound::OutboundChanges fresh;
    for (std::string& dir : syncWatches()) fresh.wholeDirs.insert(std::move(dir));
    if (!fresh.empty() && watcher.running)
      updated = outbound::applyOutboundChanges(fresh).listChanged || updated;
  }
  if (updated) redrawAfterChange();
  return updated;
}

void setFloodNotices(size_t notices) { floodNotices = notices ? notices : FLOOD_NOTICES; }

int unwatchedDirectoryCount() { return static_cast<int>(watcher.refused.size()); }

}  // namespace talmir::app
