#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "core/log.h"
#include "core/result_codes.h"
#include "core/shutdown.h"
#include "outbound/busy_flags.h"
#include "outbound/dial_counters.h"
#include "outbound/dir_cache.h"
#include "outbound/layout.h"
#include "outbound/polls.h"
#include "outbound/rescan_flag.h"
#include "outbound/scanner.h"
#include "outbound_fixture.h"
#include "platform/exit_guard.h"
#include "platform/file_handle.h"
#include "platform/process_identity.h"

namespace talmir::outbound_test {

using namespace outbound;

namespace {

const ftn::FtnAddress NODE_16{2, 450, 16, 0, ftn::FORM_3D};
const ftn::FtnAddress POINT_16_1{2, 450, 16, 1, ftn::FORM_4D};

}  // namespace

// Our flags are second names of this process's record, whose third line is empty.
std::string ourFlagContent() {
  return std::to_string(platform::currentProcessId()) + "\nTALMIR " + platform::processToken() + "\n\n";
}

TEST_F(OutboundFixture, BusyFlagsOfNodesAndPoints) {
  EXPECT_FALSE(isBusy(NODE_16));
  put("out/01C20010.PNT/00000001.BSY", "");
  EXPECT_TRUE(isBusy(POINT_16_1));
  EXPECT_FALSE(isBusy(NODE_16));

  // setBusy for a point marks its boss node, lower case, with our process id and token.
  ASSERT_TRUE(setBusy(POINT_16_1, true));
  EXPECT_EQ(text("out/01c20010.bsy"), ourFlagContent());
  EXPECT_EQ(flagOwnerToken(out + "01c20010.bsy"), platform::processToken());
  EXPECT_TRUE(isBusy(NODE_16));
  EXPECT_FALSE(setBusy(NODE_16, true));  // held already
  ASSERT_TRUE(clearBusy(NODE_16));
  EXPECT_FALSE(exists("out/01c20010.bsy"));
  EXPECT_EQ(workFiles(), std::vector<std::string>{});  // its record went with it

  // The mailer's flag is never removed by us, nor doubled.
  put("out/01c20010.bsy", "999999999\n");
  EXPECT_FALSE(setBusy(NODE_16, true));
  EXPECT_FALSE(clearBusy(NODE_16));
  EXPECT_TRUE(exists("out/01c20010.bsy"));
  std::filesystem::remove(out + "01c20010.bsy");
  put("out/01C20010.csy", "1\n");  // the calling side's flag, mixed case
  EXPECT_TRUE(isBusy(NODE_16));
  EXPECT_FALSE(setBusy(NODE_16, true));
  std::filesystem::remove(out + "01C20010.csy");

  // A flag that exists counts, whether it can be read or not (another user's, umask 077).
  ASSERT_EQ(::symlink("/nonexistent/flag", (out + "01c20010.bsy").c_str()), 0);
  EXPECT_TRUE(isBusy(NODE_16));
  EXPECT_FALSE(setBusy(NODE_16, true));
}

TEST_F(OutboundFixture, AHoldTakesTheNodesOwnFlagForItsLifetime) {
  OutboundLocation node = outboundDirFor(NODE_16);
  {
    BusyHold hold;
    ASSERT_EQ(holdBusy(node, nullptr, hold), core::RC_OK);
    EXPECT_EQ(text("out/01c20010.bsy"), ourFlagContent());
    EXPECT_TRUE(isBusy(NODE_16));
    // Taken again by this process (a dialog that holds the node polls it): nested, not refused.
    {
      BusyHold nested;
      EXPECT_EQ(holdBusy(node, nullptr, nested), core::RC_OK);
      EXPECT_TRUE(nested.nested);
    }
    EXPECT_TRUE(exists("out/01c20010.bsy"));
  }
  EXPECT_FALSE(exists("out/01c20010.bsy"));
  put("out/01c20010.bsy", "4242\n");  // the mailer's
  BusyHold refused;
  EXPECT_EQ(holdBusy(node, nullptr, refused), core::RC_NODE_BUSY);

  // A point directory that does not exist holds no files: nothing to take.
  BusyHold pointHold;
  EXPECT_EQ(holdBusy(outboundDirFor(POINT_16_1), nullptr, pointHold), core::RC_OK);
  EXPECT_TRUE(pointHold.flagPath.empty());
  EXPECT_FALSE(exists("out/01c20010.pnt"));

  // A point directory that is a symlink is no place to change files in.
  std::filesystem::create_directories(tmp.path + "elsewhere");
  ASSERT_EQ(::symlink((tmp.path + "elsewhere").c_str(), (out + "01c20010.pnt").c_str()), 0);
  BusyHold linked;
  EXPECT_EQ(holdBusy(outboundDirFor(POINT_16_1), nullptr, linked), core::RC_FILE_PROBLEM);
  EXPECT_EQ(listNames(tmp.path + "elsewhere"), std::vector<std::string>{});
}

TEST_F(OutboundFixture, AStaleFlagOfOursIsRemovedTheMailersNever) {
  // A flag and its record left by a TALMIR process that is gone (same host and boot, another start).
  std::string token = platform::processToken();
  size_t first = token.find('-'), second = token.find('-', first + 1);
  std::string gone = token.substr(0, first) + "-1" + token.substr(second);
  ASSERT_EQ(platform::ownerOfToken(gone), platform::TokenOwner::GONE);
  std::string flag = out + "01c20010.bsy", record = out + ".talmir/" + gone + "_1.bsy";
  put("out/.talmir/" + gone + "_1.bsy", "1\nTALMIR " + gone + "\n" + flag + "\n");
  ASSERT_EQ(::link(record.c_str(), flag.c_str()), 0);
  put("out/01c20011.bsy", "1\n");  // the mailer's, its process gone too: not ours to judge

  BusyHold hold;
  EXPECT_EQ(holdBusy(outboundDirFor(NODE_16), nullptr, hold), core::RC_OK);
  EXPECT_EQ(flagOwnerToken(flag), platform::processToken());
  EXPECT_NE(logText().find("Removed stale busy flag " + flag), std::string::npos);
  BusyHold other;
  EXPECT_EQ(holdBusy(outboundDirFor({2, 450, 17, 0, ftn::FORM_3D}), nullptr, other), core::RC_NODE_BUSY);
  EXPECT_TRUE(exists("out/01c20011.bsy"));
}

// A command asks its listing whether a flag is there; a flag the mailer made
// after the listing was read is met by our exclusive create.
TEST_F(OutboundFixture, AFlagMadeAfterTheListingWasReadStillRefuses) {
  put("out/01c20010.clo", "/f/a\r\n");
  DirectoryCache cache;
  OutboundLocation node = outboundDirFor(NODE_16, &cache);
  ASSERT_TRUE(listNodeFiles(NODE_16, &cache).size() == 1);
  put("out/01c20010.bsy", "4242\n");  // the mailer's, after the read
  BusyHold hold;
  EXPECT_EQ(holdBusy(node, &cache, hold), core::RC_NODE_BUSY);
  EXPECT_EQ(text("out/01c20010.bsy"), "4242\n");
  std::filesystem::remove(out + "01c20010.bsy");
  // Taken and released through the listing, which follows: the next hold is not refused.
  for (int round = 0; round < 2; ++round) {
    BusyHold again;
    EXPECT_EQ(holdBusy(node, &cache, again), core::RC_OK);
    EXPECT_EQ(text("out/01c20010.bsy"), ourFlagContent());
  }
  EXPECT_FALSE(exists("out/01c20010.bsy"));
}

// Our flags of one command are second names of one record; when their
// process is gone, the next run finds them by it, in point directories too.
TEST_F(OutboundFixture, FlagsOfAGoneProcessAreFoundByTheirRecord) {
  std::string token = platform::processToken();
  size_t first = token.find('-'), second = token.find('-', first + 1);
  std::string gone = token.substr(0, first) + "-1" + token.substr(second);
  std::string record = out + ".talmir/" + gone + "_1.bsy";
  put("out/.talmir/" + gone + "_1.bsy", "1\nTALMIR " + gone + "\n\n");
  put("out/01c20010.clo", "/f/a\r\n");
  put("out/01c20012.pnt/00000001.cut", packet('C', "m"));
  for (const char* flag : {"01c20010.bsy", "01c20011.bsy", "01c20012.pnt/00000001.bsy"})
    ASSERT_EQ(::link(record.c_str(), (out + flag).c_str()), 0) << flag;
  put("out/01c20013.bsy", "1\n");  // the mailer's
  outbound::scanOutbound();
  for (const char* flag : {"01c20010.bsy", "01c20011.bsy", "01c20012.pnt/00000001.bsy"})
    EXPECT_FALSE(exists(std::string("out/") + flag)) << flag;
  EXPECT_TRUE(exists("out/01c20013.bsy"));
  EXPECT_EQ(workFiles(), std::vector<std::string>{});
  EXPECT_NE(logText().find("Removed stale busy flag " + out + "01c20012.pnt/00000001.bsy"),
            std::string::npos);
}

TEST_F(OutboundFixture, DialCountersAreReset) {
  put("out/01c20010.clo", "");
  for (char d : std::string("0129")) put(std::string("out/01C20010.$$") + d, "\x01");
  NodeEntry* entry = scanned("2:450/16");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(resetDialCounters(*entry, 'n'), 0);
  EXPECT_NE(resetDialCounters(*entry, 'n'), 0);  // none left
  EXPECT_EQ(resetDialCounters(*entry, 'F'), 0);
  EXPECT_EQ(resetDialCounters(*entry, 'a'), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"01c20010.clo"});
  EXPECT_EQ(resetDialCounters(*entry, 'q'), 4);
  NodeEntry copy = *entry;
  outbound::nodes.clear();
  EXPECT_EQ(resetDialCounters(copy, 'a'), 1);
}

TEST_F(OutboundFixture, ABusyFlagThatCannotBeWrittenIsNotLeftBehind) {
  {
    FileSizeLimit full(0);
    EXPECT_FALSE(setBusy(NODE_16, true));
  }
  // An empty flag nobody owns would stop every call and change of the node for good.
  EXPECT_FALSE(exists("out/01c20010.bsy"));
  EXPECT_EQ(workFiles(), std::vector<std::string>{});
  EXPECT_TRUE(setBusy(NODE_16, true));
  EXPECT_TRUE(clearBusy(NODE_16));
}

TEST_F(OutboundFixture, TerminationSignalsRemoveOurFlagsAndWaitForAChangeToEnd) {
  // Outside a change the flag goes at once; inside one the signal waits for the change's end.
  EXPECT_EXIT(
      {
        platform::installExitSignals();
        setBusy(NODE_16, true);
        ::raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_FALSE(exists("out/01c20010.bsy"));
  EXPECT_EXIT(
      {
        platform::installExitSignals();
        BusyHold hold;
        holdBusy(outboundDirFor(NODE_16), nullptr, hold);
        ::raise(SIGHUP);
        writeFile(tmp.path + "change-finished", "");
      },
      ::testing::KilledBySignal(SIGHUP), "");
  EXPECT_TRUE(exists("change-finished"));
  EXPECT_FALSE(exists("out/01c20010.bsy"));
  EXPECT_EQ(workFiles(), std::vector<std::string>{});
  // A memory failure in the middle of a change ends the program through shutdown, which releases them too.
  EXPECT_EXIT(
      {
        core::shutdownSteps.releaseBusyFlags = [] { releaseAllHolds(); };
        setBusy({2, 450, 17, 0, ftn::FORM_3D}, true);
        BusyHold hold;
        holdBusy(outboundDirFor(NODE_16), nullptr, hold);
        core::fatalError(core::RC_MEMORY);
      },
      ::testing::ExitedWithCode(core::RC_MEMORY), "");
  EXPECT_FALSE(exists("out/01c20010.bsy"));
  EXPECT_FALSE(exists("out/01c20011.bsy"));
  EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

TEST_F(OutboundFixture, NoOpenWaitsOnAPipeInTheOutbound) {
  put("out/01c20010.clo", "");
  ASSERT_EQ(::mkfifo((out + "01c20010.$$0").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((out + "01c20011.bsy").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((out + "01c20012.hlo").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((out + "01c20013.req").c_str(), 0644), 0);
  core::appState.verbose = true;  // the scan reads flow files
  EXPECT_EXIT(
      {
        ::alarm(5);  // a blocked open ends the child by this signal
        scanOutbound();
        bool busy = isBusy(ftn::FtnAddress{2, 450, 17, 0, ftn::FORM_3D});
        int appended = appendNodeLine({2, 450, 19, 0, ftn::FORM_3D}, "FILES", "req", false);
        std::_Exit(outbound::nodes.size() == 3 && busy && appended == APPEND_CANNOT_OPEN ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  core::appState.verbose = false;
}

struct RescanFlagFixture : OutboundFixture {
  std::string flag;
  void SetUp() override {
    OutboundFixture::SetUp();
    flag = tmp.path + "flags/rescan.now";
    std::filesystem::create_directories(tmp.path + "flags");
    config::settings.rescanFlagFile = flag;
  }
  bool panelHas(const std::string& text) {
    for (const auto& line : panel)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(RescanFlagFixture, OwnModeNeedsTheFlagToExist) {
  EXPECT_FALSE(touchRescanFlag());
  EXPECT_FALSE(exists("flags/rescan.now"));
  EXPECT_TRUE(panelHas("WARNING: Could not update the rescanflag|It's either missing or misconfigured"));

  config::settings.binkleyMode = true;
  EXPECT_TRUE(touchRescanFlag());
  EXPECT_TRUE(exists("flags/rescan.now"));
  EXPECT_EQ(text("flags/rescan.now"), "");
}

TEST_F(RescanFlagFixture, EveryTouchIsSeenOnce) {
  for (bool binkley : {false, true}) {
    config::settings.binkleyMode = binkley;
    put("flags/rescan.now", "content");
    outboundState.flagTimeKnown = false;
    RescanFlagStatus status;
    EXPECT_EQ(rescanFlagChanged(status), 1) << binkley;  // nothing remembered yet
    rememberRescanFlagTime(status);
    EXPECT_EQ(rescanFlagChanged(status), 0) << binkley;
    // Two touches in a row: each gives the flag a new time.
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(touchRescanFlag()) << binkley;
      EXPECT_EQ(rescanFlagChanged(status), 1) << binkley;
      rememberRescanFlagTime(status);
      EXPECT_EQ(rescanFlagChanged(status), 0) << binkley;
    }
    EXPECT_EQ(text("flags/rescan.now"), "");
  }
}

TEST_F(RescanFlagFixture, TouchWaitsForALockHolderWithinItsBound) {
  put("flags/rescan.now", "");
  platform::FileHandle holder;
  ASSERT_TRUE(platform::openFile(holder, flag, platform::OpenMode::READ));
  ASSERT_TRUE(platform::lockExclusiveNoWait(holder));
  core::logSettings.file = tmp.path + "talmir.log";
  EXPECT_FALSE(touchRescanFlag());
  EXPECT_NE(logText().find("+ "), std::string::npos);
  EXPECT_NE(logText().find("Could not update the rescanflag"), std::string::npos);
  platform::closeFile(holder);
  EXPECT_TRUE(touchRescanFlag());
}

TEST_F(RescanFlagFixture, AMissingFlagInBothModes) {
  RescanFlagStatus status;
  config::settings.binkleyMode = true;
  EXPECT_EQ(rescanFlagChanged(status), 0);
  EXPECT_FALSE(status.exists);
  EXPECT_TRUE(panel.empty());

  // Own mode: waited for, then reported once and not waited for again.
  config::settings.binkleyMode = false;
  EXPECT_EQ(rescanFlagChanged(status), 0);
  EXPECT_TRUE(outboundState.flagWarned);
  EXPECT_EQ(std::count(panel.begin(), panel.end(), panel.back()), 1);
  EXPECT_NE(logText().find("WARNING: possible problem with the rescanflag"), std::string::npos);
  EXPECT_EQ(rescanFlagChanged(status), 0);
  EXPECT_EQ(logText().find("rescanflag"), logText().rfind("rescanflag"));

  // The flag comes back while it is waited for: seen as changed.
  outboundState.flagWarned = false;
  outboundState.missingFlagWaits = 50;
  std::thread comeBack([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    put("flags/rescan.now", "");
  });
  int changed = rescanFlagChanged(status);
  comeBack.join();
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(status.exists);
  EXPECT_FALSE(outboundState.flagWarned);
}

TEST_F(RescanFlagFixture, NoFlagConfiguredMeansNoSignal) {
  config::settings.rescanFlagFile.clear();
  config::settings.binkleyMode = true;
  RescanFlagStatus status;
  EXPECT_FALSE(touchRescanFlag());
  EXPECT_EQ(rescanFlagChanged(status), 0);
}

}  // namespace talmir::outbound_test
