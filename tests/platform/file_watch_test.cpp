// Following a file: the wait ends when that file changes or goes, not for
// its neighbours; identities tell a renamed file from its successor; a
// process id tells whether its process runs.
#include "platform/file_watch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "platform/process_status.h"
#include "support/test_support.h"

using namespace talmir;
using namespace talmir::testing;
using platform::WatchResult;

namespace {

struct Watching : ::testing::Test {
  TempDir dir;
  std::string log = dir / "binkd.log";
  platform::FileWatch watch;
  void SetUp() override {
    writeFile(log, "first\n");
    ASSERT_TRUE(platform::openFileWatch(watch, log));
  }
  void TearDown() override { platform::closeFileWatch(watch); }
};

}  // namespace

TEST_F(Watching, TheWaitEndsForThisFileOnlyAndWhenWoken) {
  writeFile(dir / "binkd.log.other", "a neighbour\n");
  EXPECT_EQ(platform::waitForFileChange(watch, 200), WatchResult::TIMED_OUT);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    writeFile(log, "first\nsecond\n");
  });
  EXPECT_EQ(platform::waitForFileChange(watch, 5000), WatchResult::CHANGED);
  writer.join();
  while (platform::waitForFileChange(watch, 100) == WatchResult::CHANGED) {
  }
  std::filesystem::rename(log, log + ".1");
  EXPECT_EQ(platform::waitForFileChange(watch, 5000), WatchResult::CHANGED);
  platform::wakeFileWatch(watch);
  EXPECT_EQ(platform::waitForFileChange(watch, 5000), WatchResult::WOKEN);
}

TEST_F(Watching, ARenamedFileKeepsItsIdentityAndItsSuccessorHasAnother) {
  platform::FileHandle file;
  ASSERT_TRUE(platform::openFile(file, log, platform::OpenMode::READ));
  auto before = platform::identityOf(file);
  ASSERT_TRUE(before);
  EXPECT_EQ(platform::identityAt(log), before);
  std::filesystem::rename(log, log + ".1");
  writeFile(log, "new\n");
  EXPECT_EQ(platform::identityOf(file), before);
  EXPECT_EQ(platform::identityAt(log + ".1"), before);
  EXPECT_NE(platform::identityAt(log), before);
  EXPECT_FALSE(platform::identityAt(dir.path));  // no regular file
  EXPECT_FALSE(platform::identityAt(dir / "missing"));
}

TEST(ProcessStatus, ARunningProcessIsSeenAndAFinishedOneIsNot) {
  EXPECT_TRUE(platform::processRunning(getpid()));
  pid_t child = fork();
  if (child == 0) _exit(0);
  // Ended but not reaped yet: it runs no more.
  ASSERT_TRUE(waitUntil([&] { return !platform::processRunning(child); }));
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(platform::processRunning(child));
  EXPECT_FALSE(platform::processRunning(0));
  EXPECT_FALSE(platform::processRunning(-1));
  EXPECT_FALSE(platform::processRunning(1L << 40));
}
