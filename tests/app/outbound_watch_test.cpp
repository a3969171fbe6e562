// The interactive list follows the outbound as other processes change it,
// without a rescan: the watcher thread hands the changes over and the main
// loop reads only what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "app/change_coalescing.h"
#include "app/main_loop.h"
#include "app/outbound_watcher.h"
#include "ftn/domains.h"
#include "main_loop_fixture.h"
#include "outbound/node_entry.h"
#include "outbound/outbound_state.h"
#include "outbound/scanner.h"
#include "outbound/status_text.h"
#include "platform/file_watch.h"
#include "platform/sync.h"
#include "scheduler/scheduler_thread.h"
#include "support/test_support.h"

using namespace talmir;
namespace tt = talmir::testing;
namespace fs = std::filesystem;

namespace {

std::set<std::string> listed() {
  std::set<std::string> all;
  for (const auto& e : outbound::nodes)
    all.insert(ftn::formatAddress(outbound::addressOf(e)) + " " + outbound::statusText(e.status));
  return all;
}

struct OutboundWatchTest : tt::MainLoopFixture {
  platform::EventSemaphore wake;
  int updates = 0;

  void SetUp() override {
    MainLoopFixture::SetUp();
    ftn::domains.push_back({"othernet", "other", "othernet", "99"});
  }
  void TearDown() override {
    app::stopOutboundWatcher();
    app::setFloodNotices(0);
    platform::setDirectoryWatchLimit(-1);
    MainLoopFixture::TearDown();
  }
  void start() {
    showScreen();
    app::startOutboundWatcher([this] { platform::postEventSem(wake); });
  }
  // Does what the main loop does at each wake-up until `done` holds or two
  // seconds have passed without it.
  bool followUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
      platform::waitEventSem(wake, 50);
      platform::resetEventSem(wake);
      if (app::followOutboundChanges()) ++updates;
      if (done()) return true;
    }
    return false;
  }
  bool shows(const std::string& address) {
    return followUntil([&] { return screenHas(address); });
  }
  bool gone(const std::string& address) {
    return followUntil([&] { return !screenHas(address); });
  }
};

// Created, renamed to another flavour, removed: in the main outbound, a
// point directory, another zone's and another domain's directory.
TEST_F(OutboundWatchTest, FilesChangedByOthersShowWithoutARescan) {
  struct Case {
    const char* dir;
    const char* name;
    const char* renamed;
    const char* address;
  };
  const Case cases[] = {
      {"out/", "01c20010.flo", "01c20010.clo", "2:450/16"},
      {"out/01c20010.pnt/", "00000003.out", "00000003.hut", "2:450/16.3"},
      {"out.003/", "00010002.out", "00010002.dut", "3:1/2"},
      {"other/", "00050006.req", "00050006.rex", "99:5/6"},
  };
  for (const Case& c : cases) fs::create_directories(tmp.path + c.dir);
  start();
  const uint64_t scans = outbound::outboundState.scans;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    const std::string dir = tmp.path + c.dir;
    tt::writeFile(dir + c.name, tt::packet());
    ASSERT_TRUE(shows(c.address));
    fs::rename(dir + c.name, dir + c.renamed);
    const char letter = c.renamed[9] == 'r' ? 'F' : static_cast<char>(std::toupper(c.renamed[9]));
    ASSERT_TRUE(followUntil([&] {
      int at = outbound::findNodeEntry(ftn::parseAddressText(c.address, false).value());
      return at >= 0 && outbound::statusText(outbound::nodes[static_cast<size_t>(at)].status).find(letter) !=
                            std::string::npos;
    })) << outbound::nodes.size();
    fs::remove(dir + c.renamed);
    ASSERT_TRUE(gone(c.address));
  }
  EXPECT_EQ(outbound::outboundState.scans, scans) << "no full rescan was needed";
}

// A point directory, a zone directory made after the start are watched from
// then on; the mark of a listed node stays on it through the updates.
TEST_F(OutboundWatchTest, NewDirectoriesAreWatchedAndMarksStay) {
  tt::writeFile(out + "01c20001.out", tt::packet());
  start();
  app::handleKey(' ');
  ASSERT_EQ(outbound::nodes[0].marked, 1);
  fs::create_directories(out + "01c20010.pnt");
  fs::create_directories(tmp.path + "out.004");
  ASSERT_TRUE(followUntil([] { return outbound::outboundState.liveUpdates > 0; }));
  followUntil([] { return false; });  // the new watches settle
  tt::writeFile(out + "01c20010.pnt/00000007.cut", tt::packet());
  tt::writeFile(tmp.path + "out.004/00070008.hut", tt::packet());
  ASSERT_TRUE(shows("2:450/16.7"));
  ASSERT_TRUE(shows("4:7/8"));
  tt::writeFile(out + "01c20002.out", tt::packet());
  ASSERT_TRUE(shows("2:450/2"));
  int first = outbound::findNodeEntry({2, 450, 1, 0, ftn::FORM_3D});
  ASSERT_GE(first, 0);
  EXPECT_EQ(outbound::nodes[static_cast<size_t>(first)].marked, 1);
  EXPECT_EQ(app::mainLoop.markedCount, 1);
  // A point directory removed takes its points with it.
  fs::remove_all(out + "01c20010.pnt");
  EXPECT_TRUE(gone("2:450/16.7"));
}

// A burst is followed by a few updates, one per coalescing time while the
// writes go on (a pause in them ends a gathering early), and ends with the
// list a full scan makes.
TEST_F(OutboundWatchTest, ABurstOfChangesGivesFewUpdatesAndTheRightList) {
  for (int i = 0; i < 200; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%08x.flo", 0x01c20000 + 2000 + i);
    tt::writeFile(out + name, "");
  }
  start();
  // Written by another thread while this one follows, as the mailer would.
  std::atomic<long long> ms{-1};
  std::atomic<int> pauses{0};
  std::thread writer([&] {
    auto begin = std::chrono::steady_clock::now();
    auto last = begin;
    for (int i = 0; i < 1000; ++i) {
      auto now = std::chrono::steady_clock::now();
      if (now - last >= std::chrono::milliseconds(app::QUIET_MS)) ++pauses;  // a loaded machine
      last = now;
      char name[16];
      std::snprintf(name, sizeof name, "%08x.cut", 0x01c20000 + i);
      tt::writeFile(out + name, tt::packet());
      if (i < 200) {
        char old[16], now[16];
        std::snprintf(old, sizeof old, "%08x.flo", 0x01c20000 + 2000 + i);
        std::snprintf(now, sizeof now, "%08x.hlo", 0x01c20000 + 2000 + i);
        fs::rename(out + old, out + now);
      }
    }
    ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
             .count();
  });
  followUntil([&] { return ms >= 0; });
  writer.join();
  ASSERT_TRUE(followUntil([] {
    return outbound::nodes.size() == 1200 &&
           std::count_if(outbound::nodes.begin(), outbound::nodes.end(), [](const auto& e) {
             return outbound::hasFlavour(e.status, outbound::Flavour::HOLD);
           }) == 200;
  }));
  // The last update may come up to a coalescing time after the last write.
  EXPECT_LE(updates, ms.load() / app::COALESCE_MS + 3 + pauses.load())
      << ms.load() << " ms of writes, " << pauses.load() << " pauses";
  EXPECT_GE(updates, 2) << "followed while it was written";
  const auto followed = listed();
  EXPECT_EQ(followed.size(), 1200u);
  outbound::scanOutbound();
  EXPECT_EQ(followed, listed());
}

// When gathered notices are handed over, on a made-up millisecond counter
// (near its wrap in one case): a lone change goes after a short pause even
// right after an update, a steady stream once per coalescing time counted
// from its first notice.
TEST(ChangeCoalescing, ALoneChangeGoesAfterAPauseAStreamOncePerCoalescingTime) {
  struct Case {
    const char* what;
    std::vector<uint32_t> notices;  // times of the notices, in order
    std::vector<uint32_t> handovers;
  };
  const uint32_t wrap = UINT32_MAX - 20;
  const Case cases[] = {
      {"lone change", {1000}, {1000 + app::QUIET_MS}},
      {"back to back", {1000, 1000 + app::QUIET_MS + 1}, {1000 + app::QUIET_MS, 1000 + 2 * app::QUIET_MS + 1}},
      {"two together", {1000, 1002}, {1002 + app::QUIET_MS}},
      {"stream every 5 ms", {}, {}},
      {"across the wrap", {wrap, wrap + 15}, {wrap + app::QUIET_MS, wrap + 15 + app::QUIET_MS}},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    if (c.notices.empty()) {
      for (uint32_t t = 0; t < 250; t += 5) c.notices.push_back(1000 + t);
      c.handovers = {1000 + app::COALESCE_MS, 1000 + 2 * app::COALESCE_MS + 5, 1245 + app::QUIET_MS};
    }
    // Steps the counter a millisecond at a time, as the watcher's waits would.
    app::ChangeCoalescing timing;
    std::vector<uint32_t> handed;
    size_t next = 0;
    for (uint32_t now = c.notices.front(); now != c.notices.back() + 2 * app::COALESCE_MS; ++now) {
      if (next < c.notices.size() && c.notices[next] == now) {
        app::noteChangesArrived(timing, now);
        ++next;
      }
      const int due = app::msUntilChangesDue(timing, now);
      ASSERT_LE(due, static_cast<int>(app::COALESCE_MS));
      if (due == 0) {
        handed.push_back(now);
        app::noteChangesHandedOver(timing);
      }
    }
    EXPECT_EQ(handed, c.handovers);
    EXPECT_EQ(app::msUntilChangesDue(timing, 0), -1) << "nothing waits: the thread sleeps";
  }
}

// A flood of changes in one directory (more notices than are worth following
// one by one): the directory is read whole once quiet, the list ends as a full
// scan makes it, and the directory is followed again afterwards.
TEST_F(OutboundWatchTest, AFloodedDirectoryIsReadWholeOnceQuietAndFollowedAgain) {
  auto name = [](int i, const char* ext) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x.%s", 0x00640000 + i, ext);
    return std::string(text);
  };
  tt::writeFile(out + "01c20001.out", tt::packet());
  for (int i = 0; i < 5000; ++i) tt::writeFile(out + name(i, "cut"), "");
  app::setFloodNotices(500);  // reached on any machine, however loaded
  start();
  const uint64_t scans = outbound::outboundState.scans;
  // Renames come fast enough to flood, as a CHANGE over every node does.
  for (int i = 0; i < 5000; ++i) fs::rename(out + name(i, "cut"), out + name(i, "hut"));
  ASSERT_TRUE(followUntil([] {
    return std::count_if(outbound::nodes.begin(), outbound::nodes.end(), [](const auto& e) {
             return outbound::hasFlavour(e.status, outbound::Flavour::HOLD);
           }) == 5000;
  }));
  tt::writeFile(out + "01c20002.hut", tt::packet());
  EXPECT_TRUE(followUntil([] { return outbound::findNodeEntry({2, 450, 2, 0, ftn::FORM_3D}) >= 0; }))
      << "followed again";
  EXPECT_EQ(outbound::outboundState.scans, scans) << "no full rescan";
  const auto followed = listed();
  outbound::scanOutbound();
  EXPECT_EQ(followed, listed());
}

// Where no watch can be added the sysop is told once, and the directories
// are left to the forced rescan; the others are still followed.
TEST_F(OutboundWatchTest, WithoutWatchesTheTimerRescanShowsTheChanges) {
  fs::create_directories(tmp.path + "out.003");
  platform::setDirectoryWatchLimit(2);  // the parent and the main outbound
  start();
  tt::writeFile(tmp.path + "out.003/00010002.out", tt::packet());
  tt::writeFile(out + "01c20001.out", tt::packet());
  ASSERT_TRUE(shows("2:450/1"));
  followUntil([] { return false; });
  EXPECT_FALSE(screenHas("3:1/2"));
  EXPECT_EQ(app::unwatchedDirectoryCount(), 1);
  int warnings = 0;
  for (const auto& line : logTexts()) warnings += line.find("cannot watch") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(screenHas("cannot watch")) << "the overview says so too";
  scheduler::schedulerState.rescanTimerDue = true;
  app::periodicWork();
  EXPECT_TRUE(screenHas("3:1/2"));
  // Another forced rescan does not say it again.
  scheduler::schedulerState.rescanTimerDue = true;
  app::periodicWork();
  warnings = 0;
  for (const auto& line : logTexts()) warnings += line.find("cannot watch") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

// Backspace reads the outbound at once, with no rescan flag configured.
TEST_F(OutboundWatchTest, BackspaceRescansWithoutARescanLine) {
  showScreen();
  tt::writeFile(out + "01c20005.out", tt::packet());
  ASSERT_FALSE(screenHas("2:450/5"));
  app::handleKey(platform::CH_BACKSPACE);
  app::periodicWork();
  EXPECT_TRUE(screenHas("2:450/5"));
}

}  // namespace
