// Faults an outbound shared with other programs and users must survive:
// symlinks and special files under outbound names, files of any size, a
// source that cannot be removed, paths that differ only in case, a bundle
// that moves with its node; and the log line every change leaves.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "core/result_codes.h"
#include "core/run_outcome.h"
#include "outbound/dial_counters.h"
#include "outbound/file_ops.h"
#include "outbound/operations.h"
#include "outbound/selections.h"
#include "outbound_fixture.h"

namespace talmir::outbound_test {

using namespace outbound;

namespace {

size_t indexOf(NodeEntry* entry) { return static_cast<size_t>(entry - outbound::nodes.data()); }

// Sets or clears the immutable attribute (root, on a file system that has it).
bool setImmutable(const std::string& path, bool on) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

TEST_F(OutboundFixture, JoinsNeverFollowASymlinkUnderAnOutboundName) {
  put("outside/victim.txt", "keep me\n");
  put("outside/secret.pkt", packet('S', "secret"));
  put("out/01c20010.clo", "/f/a\r\n");
  ASSERT_EQ(::symlink((tmp.path + "outside/victim.txt").c_str(), (out + "01c20010.ulo").c_str()), 0);
  put("out/01c20011.cut", packet('C', "mail"));
  ASSERT_EQ(::symlink((tmp.path + "outside/secret.pkt").c_str(), (out + "01c20011.hut").c_str()), 0);
  scanOutbound();
  EXPECT_EQ(freezeMatching("2:450/16", true), 0);
  EXPECT_EQ(changeFlavourMatching("2:450/17", 'C', '*'), 1);
  EXPECT_EQ(text("outside/victim.txt"), "keep me\n");  // no flow line appended to it
  EXPECT_EQ(text("out/01c20010.clo"), "/f/a\r\n");
  EXPECT_EQ(text("out/01c20011.cut"), packet('C', "mail"));  // nothing of it copied in
  EXPECT_NE(logText().find(out + "01c20011.hut is no regular file, left alone"), std::string::npos);
}

TEST_F(OutboundFixture, AFlowFileWithoutEndIsNotReadWithoutEnd) {
  put("out/01c20010.out", packet('O', "m"));
  ASSERT_EQ(::symlink("/dev/zero", (out + "01c20010.flo").c_str()), 0);
  core::appState.verbose = true;  // the scan measures flow files too
  EXPECT_EXIT(
      {
        ::alarm(10);
        NodeEntry* entry = scanned("2:450/16");
        bool killed = entry && killNodeMail(indexOf(entry), KILL_ALL) == core::RC_OK;
        std::_Exit(killed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  core::appState.verbose = false;
}

TEST_F(OutboundFixture, ALargePacketJoinsInBoundedMemory) {
  constexpr off_t SIZE = 96 << 20;
  put("out/01c20010.cut", packet('C', "m"));
  {
    // A whole packet of zeros: header, a sparse body, the end marker.
    int fd = ::open((out + "01c20010.hut").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::ftruncate(fd, SIZE), 0);
    ::close(fd);
  }
  EXPECT_EXIT(
      {
        rusage before{};
        rusage after{};
        ::getrusage(RUSAGE_SELF, &before);
        int result = moveOrMergeFile(out + "01c20010.hut", out + "01c20010.cut");
        ::getrusage(RUSAGE_SELF, &after);
        long grownKb = after.ru_maxrss - before.ru_maxrss;
        std::_Exit(result == MERGE_JOINED && grownKb < 24 * 1024 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(std::filesystem::file_size(out + "01c20010.cut"), 58u + 1u + (SIZE - 60) + 2u);
}

TEST_F(OutboundFixture, AJoinWhoseSourceCannotBeRemovedIsUndone) {
  put("out/01c20010.cut", packet('C', "target"));
  put("out/01c20010.hut", packet('H', "source"));
  if (!setImmutable(out + "01c20010.hut", true)) GTEST_SKIP() << "no immutable files here";
  core::resetRunOutcome();
  int result = moveOrMergeFile(out + "01c20010.hut", out + "01c20010.cut");
  setImmutable(out + "01c20010.hut", false);
  EXPECT_EQ(result, MERGE_NOT_JOINED);
  // Both as they were: the messages are sent once, from where they were.
  EXPECT_EQ(text("out/01c20010.cut"), packet('C', "target"));
  EXPECT_EQ(text("out/01c20010.hut"), packet('H', "source"));
  EXPECT_EQ(workFiles(), std::vector<std::string>{});
  EXPECT_NE(logText().find("it cannot be removed, both kept"), std::string::npos);
  EXPECT_EQ(core::runExitCode(), core::RC_FILE_PROBLEM);
  core::resetRunOutcome();
}

TEST_F(OutboundFixture, ReaddressRewritesTheFlowLineOfABundleItMoves) {
  put("out/01c20004.su0", "bundle");
  put("out/01c20004.hlo", "#" + out + "01c20004.su0\r\n/f/other\r\n");
  put("out/01c20005.su0", "the target's own bundle");
  put("out/01c20005.hlo", "#" + out + "01c20005.su0\r\n");
  config::settings.sortOutbound = true;
  NodeEntry* entry = scanned("2:450/4");
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(readdressNode(*entry, {2, 450, 5, 0, ftn::FORM_3D}, indexOf(entry)), core::RC_OK);
  // Its name was taken at the target: the bundle gets the next free one, and the line follows.
  EXPECT_EQ(names(), (std::vector<std::string>{"01c20005.hlo", "01c20005.su0", "01c20005.su1"}));
  EXPECT_EQ(text("out/01c20005.su1"), "bundle");
  EXPECT_EQ(text("out/01c20005.hlo"), "#" + out + "01c20005.su0\r\n#" + out + "01c20005.su1\r\n/f/other\r\n");
  EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

TEST_F(OutboundFixture, ABundleMovedAloneTakesItsFlowLineAlong) {
  // The detail view moves one file to another node: the flow line that names it follows.
  put("out/01c20004.su0", "bundle");
  put("out/01c20004.hlo", "/f/other\r\n#" + out + "01c20004.su0\r\n");
  EXPECT_EQ(moveFileToAddress("01c20004.su0", {2, 450, 4, 0, ftn::FORM_3D}, {2, 450, 5, 0, ftn::FORM_3D}),
            MERGE_MOVED);
  EXPECT_EQ(names(), (std::vector<std::string>{"01c20004.hlo", "01c20005.su0"}));
  EXPECT_EQ(text("out/01c20004.hlo"), "/f/other\r\n#" + out + "01c20005.su0\r\n");
  EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

TEST_F(OutboundFixture, EveryChangeOfTheMailIsLoggedWithItsNode) {
  put("out/01c20010.hlo", "/f/a\r\n");
  put("out/01c20010.hut", packet('H', "m"));
  put("out/01c20010.req", "FILES\r\n");
  put("out/01c20010.$$0", "\x01");
  NodeEntry* entry = scanned("2:450/16");
  ASSERT_NE(entry, nullptr);
  int changed = 0;
  ASSERT_EQ(changeFlavourOf(*entry, 'H', 'C', changed), core::RC_OK);
  ASSERT_EQ(changeFlavour(*entry, 'd'), core::RC_OK);
  ASSERT_EQ(freezeNode(*entry), 0);
  ASSERT_EQ(unfreezeNode(*entry), 0);
  ASSERT_EQ(resetDialCounters(*entry, 'n'), 0);
  ASSERT_EQ(readdressNode(*entry, {2, 450, 17, 0, ftn::FORM_3D}, indexOf(entry)), core::RC_OK);
  ASSERT_EQ(killNodeMail(indexOf(entry), KILL_REQUESTS), core::RC_OK);
  ASSERT_EQ(killNodeMail(indexOf(entry), KILL_ALL), core::RC_OK);
  std::vector<std::string> changes;
  for (const auto& line : talmir::testing::readLines(tmp.path + "talmir.log"))
    changes.push_back(talmir::testing::stripLogTime(line));
  EXPECT_EQ(changes, (std::vector<std::string>{
                         "+ Changed 2:450/16 H to C: 2 files",
                         "+ Changed 2:450/16 to D: 2 files",
                         "+ Froze 2:450/16: 3 files",
                         "+ Unfroze 2:450/16: 3 files",
                         "+ Cleared 2:450/16 dial counters (no-connect): 1 file",
                         "+ Readdressed 2:450/16 to 2:450/17: 3 files",
                         "+ Killed 2:450/17 requests: 1 file",
                         "+ Killed 2:450/17 all mail: 2 files",
                     }));
}

}  // namespace talmir::outbound_test
